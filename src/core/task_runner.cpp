/*
 * Runs jobs on a thread pool and brings each outcome back to the runner's thread as a queued call,
 * which picks the callback. The generation counter is one atomic shared with the tokens, so
 * raising it cancels all older tasks without a list of them. `start` must be called on the
 * runner's thread, because `m_active` is a plain int that the queued call also changes there.
 */
#include "core/task_runner.h"

#include <QMetaObject>
#include <QThread>

#include <climits>

namespace tessaro {

struct CancelToken::State {
  std::atomic<bool> stopped{false};
  int generation = 0;
  std::shared_ptr<const std::atomic<int>> newest; // the runner's; none for a free token
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

// A token of generation 5 is live while the counter reads 5 and cancelled once it reads 6. Relaxed
// loads suffice because the flags guard no other data.
bool CancelToken::cancelled() const {
  return m_state->stopped.load(std::memory_order_relaxed) ||
         (m_state->newest &&
          m_state->newest->load(std::memory_order_relaxed) > m_state->generation);
}

void CancelToken::cancel() const { m_state->stopped.store(true, std::memory_order_relaxed); }

void CancelToken::check() const {
  if (cancelled()) {
    throw Cancelled();
  }
}

namespace {

// An exception_ptr reveals its type only by being rethrown and caught.
bool isCancelled(const std::exception_ptr &error) {
  if (!error) {
    return false;
  }
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled &) {
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace

TaskRunner::TaskRunner(int threads, QObject *parent)
    : QObject(parent), m_newest(std::make_shared<std::atomic<int>>(0)) {
  m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(2, QThread::idealThreadCount()));
}

TaskRunner::~TaskRunner() {
  m_pool.clear();
  // Every token reads as cancelled: the running work ends at its next step.
  m_newest->store(INT_MAX);
  // The wait comes after the cancelling, so that it is short, and before the members go, since a
  // running job still posts to `this` when it ends.
  m_pool.waitForDone();
}

int TaskRunner::generation() const { return m_newest->load(); }

// fetch_add returns the old value, hence the + 1.
int TaskRunner::advance() { return m_newest->fetch_add(1) + 1; }

CancelToken TaskRunner::tokenFor(int generation) const {
  auto state = std::make_shared<CancelToken::State>();
  state->generation = generation;
  state->newest = m_newest;
  return CancelToken(std::move(state));
}

void TaskRunner::start(const CancelToken &token, const TaskOptions &options,
                       std::function<std::exception_ptr(const CancelToken &)> run,
                       std::function<void()> deliver,
                       std::function<void(std::exception_ptr)> fail) {
  ++m_active;
  // A null QPointer alone could mean either no context given or one since destroyed; this flag
  // tells them apart.
  const bool hasContext = options.context != nullptr;
  QPointer<QObject> context(options.context);
  auto back = [this, token, hasContext, context, deliver = std::move(deliver),
               fail = std::move(fail), dropped = options.dropped](bool ran,
                                                                  std::exception_ptr error) {
    if (!hasContext || context) {
      // The token is read again here because it may have been cancelled while the result sat in
      // the event queue.
      if (!ran || token.cancelled() || isCancelled(error)) {
        if (dropped) {
          dropped();
        }
      } else if (error) {
        if (fail) {
          fail(error);
        }
      } else {
        deliver();
      }
    }
    // Reached even when the context is gone, and after the callback, so `idle()` is still false
    // inside it.
    --m_active;
  };
  m_pool.start(
      [this, token, run = std::move(run), back = std::move(back)] {
        const bool ran = !token.cancelled();
        std::exception_ptr error = ran ? run(token) : nullptr;
        // Handed to the runner's thread; dropped there with the runner if it is gone by then.
        QMetaObject::invokeMethod(
            this, [back, ran, error] { back(ran, error); }, Qt::QueuedConnection);
      },
      options.priority);
}

} // namespace tessaro
