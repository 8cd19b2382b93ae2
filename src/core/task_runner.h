// Work off the interface thread: a small pool of worker threads whose tasks carry a generation
// number and a cancellation token. The work checks its token at its natural steps (per side, per
// page) and ends early once it is cancelled; only a task of the newest generation that was not
// cancelled has its result delivered, on the runner's thread. Nothing on that thread ever waits
// for a task to end.
#pragma once

#include "core/records.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tessaro {

// Shared between a task and whoever may stop it. A token is cancelled by its own `cancel()` or
// when its runner moves to a newer generation. A default token belongs to no runner and is
// cancelled only by `cancel()`: work called outside a runner (the command line) takes one.
class CancelToken {
public:
  CancelToken();

  bool cancelled() const;
  void cancel() const;
  // Throws Cancelled once cancelled: for work whose steps lie deep in calls.
  void check() const;

private:
  friend class TaskRunner;
  struct State;
  explicit CancelToken(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  std::shared_ptr<State> m_state;
};

// What becomes of a task besides its result.
struct TaskOptions {
  // Higher runs first among the tasks still waiting for a thread.
  int priority = 0;
  // When set, the task's callbacks run only while it lives.
  QObject *context = nullptr;
  // Called instead of done/failed when the result is not delivered: the task was cancelled (or
  // threw Cancelled) or a newer generation began. The owner forgets the task there.
  std::function<void()> dropped;
};

// A QObject only to receive the ends of its tasks on its own thread.
class TaskRunner : public QObject {
public:
  // `threads` workers at most; 0 for as many as the machine's cores.
  explicit TaskRunner(int threads = 0, QObject *parent = nullptr);
  // Cancels every task and lets the running ones end at their next step; tasks still waiting
  // never start.
  ~TaskRunner() override;
  TaskRunner(const TaskRunner &) = delete;
  TaskRunner &operator=(const TaskRunner &) = delete;

  // The newest generation.
  int generation() const;
  // Starts a newer generation and returns it: every task of an older one is cancelled, and its
  // result will never be delivered.
  int advance();

  // Runs `work(token)` on a worker thread. Once it has ended, on the runner's thread, exactly
  // one of these is called: `done(result)` (or `done()` for work returning nothing), `failed`
  // with what it threw, or `options.dropped`, the last whenever the token is cancelled by then or
  // the work threw Cancelled. A task submitted for an older generation never runs. Returns the
  // task's token, so that the owner can cancel this one task.
  template <typename Work, typename Done>
  CancelToken submit(int generation, Work work, Done done,
                     std::function<void(std::exception_ptr)> failed, TaskOptions options = {});

  // No task is waiting, running, or waiting for its result to be delivered.
  bool idle() const { return m_active == 0; }

private:
  // The untyped core of submit: `run` on a worker, then `deliver` or `fail` or `drop` here.
  void start(const CancelToken &token, const TaskOptions &options,
             std::function<std::exception_ptr(const CancelToken &)> run,
             std::function<void()> deliver, std::function<void(std::exception_ptr)> fail);
  CancelToken tokenFor(int generation) const;

  std::shared_ptr<std::atomic<int>> m_newest; // the generation, read by the tokens of its tasks
  int m_active = 0;
  QThreadPool m_pool;
};

template <typename Work, typename Done>
CancelToken TaskRunner::submit(int generation, Work work, Done done,
                               std::function<void(std::exception_ptr)> failed,
                               TaskOptions options) {
  using Result = std::invoke_result_t<Work &, const CancelToken &>;
  const CancelToken token = tokenFor(generation);
  auto job = std::make_shared<Work>(std::move(work));
  auto finish = std::make_shared<Done>(std::move(done));
  if constexpr (std::is_void_v<Result>) {
    start(
        token, options,
        [job](const CancelToken &t) -> std::exception_ptr {
          try {
            (*job)(t);
          } catch (...) {
            return std::current_exception();
          }
          return nullptr;
        },
        [finish] { (*finish)(); }, std::move(failed));
  } else {
    auto result = std::make_shared<std::optional<Result>>();
    start(
        token, options,
        [job, result](const CancelToken &t) -> std::exception_ptr {
          try {
            result->emplace((*job)(t));
          } catch (...) {
            return std::current_exception();
          }
          return nullptr;
        },
        [finish, result] { (*finish)(std::move(**result)); }, std::move(failed));
  }
  return token;
}

} // namespace tessaro
