/*
 * A single thread wakes about every TICK and sets the abort flag of each cookie past its deadline.
 * Guards add and remove cookies under the mutex the thread holds while scanning.
 */
#include "pdfhelper/budget_watch_p.h"

namespace tessaro {
namespace {

constexpr std::chrono::milliseconds TICK{10};

} // namespace

BudgetWatch::BudgetWatch(std::chrono::milliseconds budget)
    : m_budget(budget), m_thread([this] { run(); }) {}

BudgetWatch::~BudgetWatch() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

BudgetWatch::Guard::Guard(BudgetWatch &watch, fz_cookie &cookie) : m_watch(watch) {
  std::lock_guard lock(watch.m_mutex);
  m_slot = watch.m_watched.emplace(watch.m_watched.end(), &cookie,
                                   std::chrono::steady_clock::now() + watch.m_budget);
}

BudgetWatch::Guard::~Guard() {
  // With the lock held the thread is not scanning, so after this the cookie may be destroyed.
  std::lock_guard lock(m_watch.m_mutex);
  m_watch.m_watched.erase(m_slot);
}

void BudgetWatch::run() {
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    const auto now = std::chrono::steady_clock::now();
    for (auto &[cookie, deadline] : m_watched) {
      if (deadline <= now) {
        cookie->abort = 1;
      }
    }
    m_wake.wait_for(lock, TICK);
  }
}

} // namespace tessaro
