// The desktop application: `tessaro [LEFT RIGHT]` opens the window, with the two files in the
// drop zones when given; `tessaro --snapshot OUT.png [LEFT RIGHT] [--theme light|dark]` writes a
// picture of the window and exits.
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/scroll_bench.h"
#include "shell/snapshot.h"
#include "shell/window_state.h"
#include "ui/file_intake.h"
#include "ui/theme.h"
#include "readers/readers.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <cstring>

namespace {

struct Arguments {
  std::optional<QString> snapshot;
  bool scrollBench = false;
  std::optional<QString> theme;
  std::optional<double> zoom;
  std::optional<int> gotoChange;
  QStringList files;
  bool valid = true;
};

Arguments parse(int argc, char **argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--snapshot") == 0 && i + 1 < argc) {
      a.snapshot = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(arg, "--scroll-bench") == 0) {
      a.scrollBench = true;
    } else if (std::strcmp(arg, "--zoom") == 0 && i + 1 < argc) {
      bool ok = false;
      a.zoom = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
      a.valid = a.valid && ok && *a.zoom > 0;
    } else if (std::strcmp(arg, "--goto") == 0 && i + 1 < argc) {
      bool ok = false;
      a.gotoChange = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
      a.valid = a.valid && ok && *a.gotoChange > 0;
    } else if (std::strcmp(arg, "--theme") == 0 && i + 1 < argc) {
      a.theme = QString::fromLocal8Bit(argv[++i]);
    } else if (arg[0] == '-' && arg[1] == '-') {
      a.valid = false;
    } else {
      a.files.append(QString::fromLocal8Bit(arg));
    }
  }
  a.valid = a.valid && (a.files.isEmpty() || a.files.size() == 2);
  a.valid = a.valid && (!a.scrollBench || (a.files.size() == 2 && !a.snapshot));
  return a;
}

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv) {
  using namespace tessaro;
  const Arguments args = parse(argc, argv);
  if (!args.valid) {
    std::fprintf(stderr, "usage: tessaro [LEFT RIGHT]\n"
                         "       tessaro --snapshot OUT.png [LEFT RIGHT] [--theme light|dark] [--zoom Z] [--goto N]\n"
                         "       tessaro --scroll-bench LEFT RIGHT\n");
    return 2;
  }
  // A snapshot needs no screen: without a display it draws on Qt's offscreen platform.
  if ((args.snapshot || args.scrollBench) && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  nameApplication();
  QApplication app(argc, argv);
  QSettings store;
  prepareApplication(app, store);

  MainWindow window(standardReaders(), store);
  if (args.snapshot) {
    if (args.theme) {
      theme().setMark(*args.theme);
    }
    std::optional<std::pair<QString, QString>> files;
    if (args.files.size() == 2) {
      files = std::make_pair(args.files[0], args.files[1]);
    }
    takeSnapshot(window, {*args.snapshot, files, args.zoom, args.gotoChange});
    return QApplication::exec();
  }
  if (args.scrollBench) {
    runScrollBench(window, args.files[0], args.files[1]);
    return QApplication::exec();
  }

  WindowStateKeeper keeper(window, windowStatePath());
  keeper.restore();
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &keeper, &WindowStateKeeper::save);
  if (args.files.size() == 2) {
    window.openFiles(fileRefFor(args.files[0]), fileRefFor(args.files[1]));
  }
  return QApplication::exec();
}
