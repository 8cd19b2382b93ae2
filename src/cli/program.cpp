/*
 * Runs one command line from start to exit code. runProgram deals with --verbose, the help and the
 * version first, then runCommand picks the command and finishOutput checks that its output was
 * really written; what a command throws becomes a message on stderr and an error code. The render
 * and export-pdf entries come from the caller, so the same dispatch serves a program that draws
 * pages itself and one that replaces itself through handOverToPages. The application object must
 * exist before runProgram is called, since the arguments and the program's folder are read from
 * it.
 */
#include "cli/program.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "core/run.h"
#include "core/run_log.h"
#include "core/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace tessaro::cli {
namespace {

Q_LOGGING_CATEGORY(logCli, "tessaro.cli")

const char *const USAGE = R"(Uso: tessaro-cli COMANDO ...

Comandi:
  compare ORIGINALE NUOVO [opzioni]
      Confronta due documenti (.docx, .pdf, o .txt in UTF-8) parola per parola e stampa
      la quota di testo in comune e ogni differenza, numerata, con il suo tipo.
      --json                  un solo oggetto JSON: sim, left, right, segs, hunks, notes
      --by-date               mette a destra il file più recente, come fa la finestra
                              (senza, l'ordine dato resta: prima l'originale)
      --left-mode accept|reject
      --right-mode accept|reject
                              per un file Word: confronta il testo con le revisioni
                              già presenti tutte accettate (predefinito) o tutte rifiutate
      --ocr                   riconosce il testo dei PDF senza testo selezionabile (le
                              scansioni); senza, questi PDF sono rifiutati
      --ocr-lang LINGUE       le lingue da riconoscere, unite da +: ita+eng (predefinito)
  dump FILE [--json] [--mode accept|reject] [--blocks] [--ocr [--ocr-lang LINGUE]]
      Stampa in JSON ciò che Tessaro legge da un documento .docx o .pdf; --blocks aggiunge
      i blocchi e i pezzi di testo di un file Word.
  render ORIGINALE NUOVO --out CARTELLA [--zoom Z] [--left-mode|--right-mode accept|reject]
      Disegna le pagine dei due lati con le modifiche evidenziate, come la finestra, in
      CARTELLA/left/page-0001.png, CARTELLA/right/… e CARTELLA/render.json.
  export-docx ORIGINALE NUOVO USCITA.docx [--left-mode|--right-mode accept|reject]
      Scrive la nuova versione come documento Word con ogni differenza come revisione.
  export-pdf ORIGINALE NUOVO USCITA.pdf --layout redline|both|original|new
             [--left-mode|--right-mode accept|reject]
      Scrive il confronto come PDF, in una delle quattro impaginazioni.
  --help      Questo aiuto.
  --version   La versione di tessaro-cli.

Anche render, export-docx ed export-pdf accettano --ocr e --ocr-lang.

Le opzioni con un valore si scrivono --opzione valore oppure --opzione=valore. I file Word
possono essere .docx, .docm, .dotx o .dotm. Per leggere i PDF serve tessaro-pdf e per render
ed export-pdf serve tessaro-cli-pages: vanno installati nella stessa cartella di tessaro-cli.

I messaggi di diagnostica vanno nel registro %s;
con --verbose anche sul terminale.

Codici di uscita: 0 nessuna differenza, 1 differenze trovate, 2 errore nei file o negli
argomenti (il messaggio è su stderr), 3 errore interno.
)";

// Names are matched exactly, and `args` no longer holds the command's own name. Whatever stands
// first is taken as the command, so `--json compare a b` is refused with --json named as the
// unknown command.
int runCommand(const QString &command, const QStringList &args, const PageCommands &pages) {
  if (command == u"compare") {
    return compareCommand(args);
  }
  if (command == u"dump") {
    return dumpCommand(args);
  }
  if (command == u"render") {
    return pages.render(args);
  }
  if (command == u"export-docx") {
    return exportDocxCommand(args);
  }
  if (command == u"export-pdf") {
    return pages.exportPdf(args);
  }
  throw UserError(QStringLiteral("Comando sconosciuto: %1. I comandi sono compare, dump, "
                                 "render, export-docx ed export-pdf, prima delle opzioni.")
                      .arg(command) +
                  SEE_HELP);
}

void printError(const QString &message) {
  std::fputs((message + u'\n').toUtf8().constData(), stderr);
}

// What reached stdout must have been written: a full disk is a failure, a reader that went away
// (`| head`) is not.
int finishOutput(int code) {
  // stdout is buffered, so a short result may meet the disk for the first time in this flush;
  // ferror also catches a write that failed earlier, when nothing is left to flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
    return code;
  }
  if (errno == EPIPE) {
    return code;
  }
  qCWarning(logCli) << "writing the output failed:" << std::strerror(errno);
  printError(tx(QStringLiteral("The result couldn’t be written: the disk may be full.")));
  // The command's own code is given up here: a compare that found differences still ends in
  // EXIT_INTERNAL when its report could not be written.
  return EXIT_INTERNAL;
}

} // namespace

int runProgram(const PageCommands &pages) {
  // A reader that goes away shows as a failed write, which finishOutput keeps quiet.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication::setApplicationName(QStringLiteral("tessaro-cli"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_VERSION));
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  // Removed wherever it stands, before the command is taken and its options are read, so
  // `--verbose compare a b` and `compare a b --verbose` look the same to the command.
  const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
  const QString logPath = diagnosticLogPath(QStringLiteral("tessaro-cli"));
  startDiagnosticLog(logPath, verbose);
  if (args.isEmpty() || args.contains(u"--help"_qs) || args.contains(u"-h"_qs)) {
    // USAGE is a printf format whose one %s takes the log's path, so a literal percent sign added
    // to the text must be doubled. Help that was asked for goes to stdout and ends in EXIT_SAME;
    // an empty command line gets the same text on stderr and counts as a user error.
    std::fprintf(args.isEmpty() ? stderr : stdout, USAGE, qPrintable(logPath));
    return args.isEmpty() ? EXIT_USER_ERROR : finishOutput(EXIT_SAME);
  }
  if (args.contains(u"--version"_qs)) {
    std::printf("tessaro-cli %s\n", TESSARO_VERSION);
    return finishOutput(EXIT_SAME);
  }
  const QString command = args.takeFirst();
  try {
    // The output is checked only after the command has returned. A successful hand-over never
    // comes back to this line, and a failed one throws the UserError caught below.
    return finishOutput(runCommand(command, args, pages));
  } catch (...) {
    // Told as the window tells a failed run, and logged as it logs one.
    const FailureText shown = failureText(
        std::current_exception(), QStringLiteral("Something went wrong while reading the files."));
    printError(shown.withFileName);
    return shown.byUser ? EXIT_USER_ERROR : EXIT_INTERNAL;
  }
}

// Taking main's own argv keeps --verbose for the other program, although runProgram has already
// removed it from its own list.
void handOverToPages(char *const *argv) {
  // The folder of our own executable (/proc/self/exe), never one from the arguments or PATH.
  const QString dir = QCoreApplication::applicationDirPath();
  const QByteArray program = QFile::encodeName(QDir(dir).filePath(QLatin1String(PAGES_PROGRAM)));
  // What was written so far must come before the other program's output.
  std::fflush(nullptr);
  ::execv(program.constData(), argv);
  // execv returns only on failure, so no result is tested; errno is saved at once because logging
  // may change it.
  const int error = errno;
  qCWarning(logCli) << "could not start" << program << ":" << std::strerror(error);
  throw UserError(
      tx(QStringLiteral("The page-drawing program “{name}” is missing from {dir}: it "
                        "is installed together with Tessaro."),
         {{QStringLiteral("name"), QLatin1String(PAGES_PROGRAM)}, {QStringLiteral("dir"), dir}}));
}

} // namespace tessaro::cli
