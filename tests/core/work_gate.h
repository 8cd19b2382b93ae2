// For tests of work on other threads: a gate that holds the work back until the test lets it go,
// and a wait on a condition while the event loop delivers results.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace tessaro {

class Gate {
public:
  void wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_open; });
  }
  void open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_cv.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

// Runs the event loop until `condition` holds. The deadline only turns a hang into a failure.
inline bool waitUntil(const std::function<bool()> &condition) {
  const QDeadlineTimer deadline(20'000);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return condition();
}

} // namespace tessaro
