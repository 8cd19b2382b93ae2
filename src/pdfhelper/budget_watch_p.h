// Aborts MuPDF work that runs past its time: a thread that sets the abort flag of every cookie
// watched for longer than the budget. MuPDF polls the flag as it interprets content.
#pragma once

#include <mupdf/fitz.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace tessaro {

class BudgetWatch {
public:
  explicit BudgetWatch(std::chrono::milliseconds budget);
  BudgetWatch(const BudgetWatch &) = delete;
  BudgetWatch &operator=(const BudgetWatch &) = delete;
  ~BudgetWatch();

  // Watches `cookie` from now until the guard goes.
  class Guard {
  public:
    Guard(BudgetWatch &watch, fz_cookie &cookie);
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    ~Guard();

  private:
    BudgetWatch &m_watch;
    std::list<std::pair<fz_cookie *, std::chrono::steady_clock::time_point>>::iterator m_slot;
  };

private:
  void run();

  std::chrono::milliseconds m_budget;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::list<std::pair<fz_cookie *, std::chrono::steady_clock::time_point>> m_watched;
  std::thread m_thread;
};

} // namespace tessaro
