// `tessaro --scroll-bench LEFT RIGHT`: opens the pair offscreen, scrolls the left pane from top to
// bottom in steps of a third of its height, letting every paint finish, and prints one JSON line
// with the time to the first pages and the frame times.
#pragma once

#include <QString>

namespace tessaro {

class MainWindow;

// Starts the benchmark on `window`; quits the application with 0 when done, 3 on failure.
void runScrollBench(MainWindow &window, const QString &left, const QString &right);

} // namespace tessaro
