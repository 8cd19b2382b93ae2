// Work shared out among the cores the process may use.
#pragma once

#include <future>
#include <vector>

namespace tessaro {

// The cores this process may run on: those of its affinity mask.
int usableCores();

// Calls f(0) .. f(n - 1) at the same time, f(0) on the calling thread, and returns when all
// have returned.
template <class F> void inParallel(int n, F &&f) {
  std::vector<std::future<void>> others;
  for (int i = 1; i < n; ++i) {
    others.push_back(std::async(std::launch::async, [&f, i] { f(i); }));
  }
  f(0);
  for (std::future<void> &other : others) {
    other.get();
  }
}

} // namespace tessaro
