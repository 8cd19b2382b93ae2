// The desktop application: `tessaro [ORIGINALE NUOVO]` opens the window, with the two files in the
// drop zones when given; `tessaro --snapshot OUT.png [ORIGINALE NUOVO] [--theme light|dark]` writes
// a picture of the window and exits.
#include "core/command_line.h"
#include "core/output_file.h"
#include "core/run.h"
#include "core/run_log.h"
#include "core/strings.h"
#include "readers/readers.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/scroll_bench.h"
#include "shell/snapshot.h"
#include "shell/window_state.h"
#include "ui/theme.h"
#include "views/word_pictures.h"

#include <QApplication>
#include <QSettings>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace tessaro;

const char *const HELP = R"(Uso: tessaro [ORIGINALE [NUOVO]]
     tessaro --snapshot IMMAGINE.png [ORIGINALE NUOVO] [--theme light|dark] [--zoom Z] [--goto N]
             [--size LxA]
     tessaro --scroll-bench ORIGINALE NUOVO

Apre la finestra di Tessaro; con due file (.docx o .pdf) li confronta subito, l'originale a
sinistra e la nuova versione a destra; con un file solo lo mette a sinistra e aspetta l'altro.

  --snapshot IMMAGINE.png  salva un'immagine PNG della finestra, a confronto finito, ed esce
  --theme light|dark       il tema dell'immagine
  --zoom Z                 l'ingrandimento, in multipli della larghezza della pagina
  --goto N                 la differenza N come differenza corrente
  --size LxA               la misura della finestra in pixel, per esempio 820x560 (al minimo
                           820x560; senza, 1440x900)
  --scroll-bench           misura lo scorrimento e stampa i tempi in JSON
  --verbose                i messaggi di diagnostica anche sul terminale, oltre che nel registro
  --help                   questo aiuto
  --version                la versione

Per confrontare dal terminale, senza finestra, c'è tessaro-cli (tessaro-cli --help).
)";

// Starts with a space because it is appended straight to a finished sentence.
const QString SEE_HELP = QStringLiteral(" Vedi tessaro --help.");

// What the window's command line asks for.
struct WindowArguments {
  bool help = false;
  bool version = false;
  bool verbose = false;
  std::optional<QString> snapshot;
  bool scrollBench = false;
  std::optional<QString> theme;
  std::optional<double> zoom;
  std::optional<int> gotoChange;
  std::optional<QSize> size;
  QStringList files;
  QString mistake; // what is wrong with the arguments, in Italian; empty when nothing is
};

const OptionSpec WINDOW_OPTIONS{
    {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
     QStringLiteral("--verbose"), QStringLiteral("--scroll-bench")},
    {QStringLiteral("--snapshot"), QStringLiteral("--theme"), QStringLiteral("--zoom"),
     QStringLiteral("--goto"), QStringLiteral("--size")}};

// The values of a read command line, checked; a UserError for the first one that is wrong.
WindowArguments checked(const Arguments &args) {
  WindowArguments a;
  a.verbose = args.has(QStringLiteral("--verbose"));
  a.scrollBench = args.has(QStringLiteral("--scroll-bench"));
  a.snapshot = args.value(QStringLiteral("--snapshot"));
  a.files = args.files;
  if (args.value(QStringLiteral("--theme"))) {
    a.theme = args.choice(QStringLiteral("--theme"),
                          {QStringLiteral("light"), QStringLiteral("dark")}, {});
  }
  if (const auto v = args.value(QStringLiteral("--zoom"))) {
    bool ok = false;
    a.zoom = v->toDouble(&ok);
    if (!ok || *a.zoom <= 0) {
      args.refuse(QStringLiteral("--zoom vuole un numero maggiore di zero, non «%1».").arg(*v));
    }
  }
  if (const auto v = args.value(QStringLiteral("--goto"))) {
    bool ok = false;
    a.gotoChange = v->toInt(&ok);
    if (!ok || *a.gotoChange <= 0) {
      args.refuse(
          QStringLiteral("--goto vuole il numero di una differenza, da 1, non «%1».").arg(*v));
    }
  }
  if (const auto v = args.value(QStringLiteral("--size"))) {
    const QStringList parts = v->split(u'x');
    bool okW = false, okH = false;
    const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
    const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
    if (!okW || !okH || w <= 0 || h <= 0 || w > 10000 || h > 10000) {
      args.refuse(
          QStringLiteral("--size vuole larghezza x altezza, come 820x560, non «%1».").arg(*v));
    }
    a.size = QSize(w, h);
  }
  // One file, as a file manager opens it, waits in the left slot for the second.
  if (a.files.size() > 2) {
    args.refuse(QStringLiteral("Al massimo due file: tessaro [ORIGINALE [NUOVO]]."));
  }
  if (a.snapshot && a.files.size() == 1) {
    args.refuse(QStringLiteral("--snapshot vuole due file, o nessuno."));
  }
  if (a.scrollBench && (a.files.size() != 2 || a.snapshot)) {
    args.refuse(QStringLiteral("--scroll-bench vuole due file e nessun --snapshot."));
  }
  return a;
}

// Help and version are answered whatever else the line holds; otherwise its first mistake is
// kept, to be said instead of starting.
WindowArguments parse(const QStringList &raw) {
  WindowArguments a;
  a.help = raw.contains(QStringLiteral("--help")) || raw.contains(QStringLiteral("-h"));
  a.version = raw.contains(QStringLiteral("--version"));
  if (a.help || a.version) {
    return a;
  }
  try {
    a = checked(parseArguments(raw, WINDOW_OPTIONS, SEE_HELP));
  } catch (const UserError &e) {
    a.mistake = e.message();
  }
  return a;
}

// Only tells whether a display is named, not whether it answers. One that is named but can't be
// reached shows up later, as a fatal message in startupHandler.
bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void printError(const QString &message) {
  std::fputs((message + u'\n').toUtf8().constData(), stderr);
}

// Shared by main's early test and startupHandler, so both failures read the same.
QString noDisplayMessage() {
  return tx(QStringLiteral("Tessaro needs a graphical display and can’t reach one (DISPLAY or "
                           "WAYLAND_DISPLAY). To compare from a terminal, use tessaro-cli."));
}

// Until the window's toolkit has started, a fatal message means it could not reach a display:
// said in Italian, with exit 2, instead of an abort. The toolkit's own text goes to the log.
std::atomic<bool> toolkitStarted{false};
// The handler that was in place before startupHandler, to which it passes every message on.
QtMessageHandler logHandler = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  // Qt aborts as soon as the handler of a fatal message returns, so the process has to leave from
  // here. _exit skips static destructors and exit handlers, which would otherwise run with
  // QApplication half built.
  if (type == QtFatalMsg && !toolkitStarted) {
    logHandler(QtCriticalMsg, context, message);
    printError(noDisplayMessage());
    _exit(2);
  }
  logHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv) {
  QStringList raw;
  for (int i = 1; i < argc; ++i) {
    raw << QString::fromLocal8Bit(argv[i]);
  }
  const WindowArguments args = parse(raw);
  if (args.help) {
    std::fputs(HELP, stdout);
    return 0;
  }
  if (args.version) {
    std::printf("Tessaro %s\n", qPrintable(APP_VERSION));
    return 0;
  }
  if (!args.mistake.isEmpty()) {
    printError(args.mistake);
    return 2;
  }
  // From here on, what the checks of the files say in detail goes to the log, not the terminal.
  startDiagnosticLog(diagnosticLogPath(QStringLiteral("tessaro")), args.verbose);
  if (args.snapshot) {
    // Refused before the window opens: a picture never replaces a compared file or a device.
    try {
      checkOutputTarget({*args.snapshot, {}, args.files});
    } catch (const OutputRefused &e) {
      printError(e.message());
      return 2;
    }
  }
  const bool offscreen = args.snapshot || args.scrollBench;
  // A picture or a measurement needs no screen: without a display they use Qt's offscreen platform.
  if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    if (!offscreen) {
      printError(noDisplayMessage());
      return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  const GivenFiles given = checkGivenFiles(args.files);
  if (offscreen && !given.problems.isEmpty()) {
    printError(given.problems.join(u' '));
    return 2;
  }

  nameApplication();
  logHandler = qInstallMessageHandler(startupHandler);
  QApplication app(argc, argv);
  toolkitStarted = true;
  QSettings store;
  prepareApplication(app, store);

  MainWindow window(standardReaders(), store);
  // The pictures decoded for a comparison go with it: a new comparison (not the same one shown
  // again in another revision view) lets go of them.
  QObject::connect(&window, &MainWindow::comparisonShown, [](bool keepScroll) {
    if (!keepScroll) {
      clearPictureCache();
    }
  });
  if (args.snapshot) {
    if (args.theme) {
      theme().setMark(*args.theme);
    }
    std::optional<std::pair<QString, QString>> files;
    if (args.files.size() == 2) {
      files = std::make_pair(args.files[0], args.files[1]);
    }
    takeSnapshot(window, {*args.snapshot, files, args.zoom, args.gotoChange, args.size});
    return QApplication::exec();
  }
  if (args.scrollBench) {
    runScrollBench(window, args.files[0], args.files[1]);
    return QApplication::exec();
  }

  WindowStateKeeper keeper(window, windowStatePath());
  keeper.restore();
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &keeper, &WindowStateKeeper::save);
  openGivenFiles(window, given);
  return QApplication::exec();
}
