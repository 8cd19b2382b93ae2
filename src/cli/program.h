// What tessaro-cli and tessaro-cli-pages share around their commands: the help, the version, the
// log, choosing the command and turning its failures into one Italian line and an exit code.
#pragma once

#include <QStringList>

#include <functional>

namespace tessaro::cli {

using CommandFn = std::function<int(const QStringList &args)>;

// The two commands that draw pages with Qt Gui, which only tessaro-cli-pages links: tessaro-cli
// gives a hand-over in their place (handOverToPages).
struct PageCommands {
  CommandFn render;
  CommandFn exportPdf;
};

// Runs the program once its QCoreApplication (or QGuiApplication) exists, and returns its exit
// code.
int runProgram(const PageCommands &pages);

// The program beside this one that runs `render` and `export-pdf`.
inline constexpr const char *PAGES_PROGRAM = "tessaro-cli-pages";

// Replaces this process with PAGES_PROGRAM from our own folder, given `argv` as it came to main,
// so that its output, messages and exit code are the command's own. Returns only when that program
// cannot be started, by throwing the UserError that names it.
[[noreturn]] void handOverToPages(char *const *argv);

} // namespace tessaro::cli
