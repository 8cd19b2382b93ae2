// tessaro-cli: the comparison pipeline without the window, for scripts, batch jobs and tests.
// This program links Qt Core alone, so that a comparison starts as fast as a process that uses Qt
// can; the commands that draw pages (render, export-pdf) are handed over to tessaro-cli-pages.
#include "cli/program.h"

#include <QCoreApplication>

#include <vector>

int main(int argc, char **argv) {
  // The arguments exactly as given, for the hand-over (QCoreApplication may take some out).
  const std::vector<char *> given(argv, argv + argc + 1);
  const QCoreApplication app(argc, argv);
  const tessaro::cli::CommandFn handOver = [&given](const QStringList &) -> int {
    tessaro::cli::handOverToPages(given.data());
  };
  return tessaro::cli::runProgram({handOver, handOver});
}
