// tessaro-cli-pages: tessaro-cli with the commands that draw pages with Qt Gui, render and
// export-pdf. tessaro-cli hands those two over to it, with the same arguments; it runs the other
// commands too, as tessaro-cli does.
#include "cli/commands.h"
#include "cli/program.h"
#include "core/run_log.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

int main(int argc, char **argv) {
  // Pages are laid out and drawn with Qt Gui, which needs a platform: the headless one here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // What Qt Gui says while it starts (a missing XDG_RUNTIME_DIR, say) goes to the log as well.
  const bool verbose = std::any_of(argv + 1, argv + argc, [](const char *a) {
    return std::strcmp(a, "--verbose") == 0;
  });
  tessaro::startDiagnosticLog(tessaro::diagnosticLogPath(QStringLiteral("tessaro-cli")), verbose);
  const QGuiApplication app(argc, argv);
  return tessaro::cli::runProgram({tessaro::cli::renderCommand, tessaro::cli::exportPdfCommand});
}
