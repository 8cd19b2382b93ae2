#include "shell/scroll_bench.h"

#include "shell/main_window.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace tessaro {

void runScrollBench(MainWindow &, const QString &, const QString &) {
  QTimer::singleShot(0, [] {
    std::fputs("scroll-bench: not available yet\n", stderr);
    QCoreApplication::exit(3);
  });
}

} // namespace tessaro
