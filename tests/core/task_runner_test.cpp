/*
 * Pins down how TaskRunner ends its tasks: a result or failure is delivered while its generation
 * is the newest, cancelled or outdated work is dropped, and nothing is told once the context is
 * gone or the runner closes. The tests submit work under a generation number, hold it at a Gate or
 * advance it through SteppedWork, then wait until the counters in Ends or idle show the outcome.
 * What the work uses is declared before the runner, which waits for running work when it is
 * destroyed.
 */
#include "core/task_runner.h"

#include "work_gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tessaro {
namespace {

// What became of one task, as its callbacks tell it on the runner's thread.
struct Ends {
  int done = 0;
  int failed = 0;
  int dropped = 0;
  // Stays -1 until a result is delivered; the tasks here return other numbers.
  int value = -1;
  QString failure;
  // 1 once the task has ended. A value of 2 would mean that one task was told two endings.
  int total() const { return done + failed + dropped; }
};

TaskOptions droppedInto(Ends &ends, int priority = 0) {
  TaskOptions options;
  options.priority = priority;
  // Keeps a reference, as do the callbacks in submitInto: the Ends must outlive the runner.
  options.dropped = [&ends] { ++ends.dropped; };
  return options;
}

// Submits work that returns an int and counts its ending in ends, whichever of the three it is.
// The token returned cancels this one task.
template <typename Work>
CancelToken submitInto(TaskRunner &runner, int generation, Ends &ends, Work work) {
  return runner.submit(
      generation, std::move(work),
      [&ends](int value) {
        ++ends.done;
        ends.value = value;
      },
      [&ends](std::exception_ptr e) {
        ++ends.failed;
        try {
          std::rethrow_exception(e);
        } catch (const std::exception &x) {
          ends.failure = QString::fromUtf8(x.what());
        }
      },
      droppedInto(ends));
}

// A comparison of many steps that advances one step each time the test allows it and checks its
// token before every step: without a cancellation it never ends.
struct SteppedWork {
  static constexpr int STEPS = 1000;
  std::atomic<int> allowed{0};
  std::atomic<int> reached{0};

  // With allowed at 3, steps 0, 1 and 2 run and reached becomes 3; step 3 then waits, looking at
  // the token, and returns 3 once it is cancelled. Because reached is set after the wait, it never
  // runs ahead of allowed.
  int operator()(const CancelToken &token) {
    for (int step = 0; step < STEPS; ++step) {
      while (allowed.load() <= step) {
        if (token.cancelled()) {
          return step;
        }
        std::this_thread::yield();
      }
      reached.store(step + 1);
    }
    return STEPS;
  }
};

TEST(TaskRunner, ALongComparisonCancelledByANewerOneEndsEarlyAndIsNeverDelivered) {
  SteppedWork older;
  Ends first, second;
  TaskRunner runner; // last, so that it goes first: the work it runs uses the rest
  submitInto(runner, runner.advance(), first, [&older](const CancelToken &t) { return older(t); });
  older.allowed = 3;
  // Makes sure the older work has used up its three steps and is waiting, so the cancellation
  // meets it midway.
  ASSERT_TRUE(waitUntil([&] { return older.reached.load() == 3; }));

  // The newer comparison takes over; the older one stops at its next step.
  submitInto(runner, runner.advance(), second, [](const CancelToken &) { return 7; });
  ASSERT_TRUE(waitUntil([&] { return first.total() == 1 && second.total() == 1; }));
  EXPECT_EQ(older.reached.load(), 3);
  EXPECT_EQ(first.dropped, 1);
  EXPECT_EQ(first.done, 0);
  EXPECT_EQ(second.done, 1);
  EXPECT_EQ(second.value, 7);
  EXPECT_TRUE(runner.idle());
}

TEST(TaskRunner, TheNewerResultArrivesWhileTheCancelledWorkIsStillRunning) {
  Gate gate;
  std::atomic<bool> olderStarted{false}, olderEnded{false};
  Ends first, second;
  // Two workers: the older task keeps one at the gate, and the newer needs the other to finish
  // meanwhile.
  TaskRunner runner(2);
  const auto release = qScopeGuard([&gate] { gate.open(); }); // before the runner waits for it
  submitInto(runner, runner.advance(), first, [&](const CancelToken &) {
    olderStarted = true;
    gate.wait(); // a step that checks nothing until it ends
    olderEnded = true;
    return 1;
  });
  ASSERT_TRUE(waitUntil([&] { return olderStarted.load(); }));
  submitInto(runner, runner.advance(), second, [](const CancelToken &) { return 2; });
  ASSERT_TRUE(waitUntil([&] { return second.total() == 1; }));
  EXPECT_EQ(second.value, 2);
  EXPECT_FALSE(olderEnded.load());
  // Cancelled work still counts as running until it returns, so the runner is not idle although
  // the newest result is in.
  EXPECT_FALSE(runner.idle());

  gate.open();
  ASSERT_TRUE(waitUntil([&] { return first.total() == 1; }));
  EXPECT_EQ(first.dropped, 1) << "a result of an older generation is never delivered";
  EXPECT_TRUE(runner.idle());
}

TEST(TaskRunner, OnlyTheNewestGenerationIsDelivered) {
  std::atomic<bool> staleRan{false};
  Ends stale, current, sameGeneration;
  TaskRunner runner;
  const int g1 = runner.advance();
  const int g2 = runner.advance();
  EXPECT_EQ(g2, g1 + 1);
  EXPECT_EQ(runner.generation(), g2);
  // g1 is already outdated when this is submitted, so the task is dropped without its work being
  // called.
  submitInto(runner, g1, stale, [&](const CancelToken &) {
    staleRan = true;
    return 1;
  });
  submitInto(runner, g2, current, [](const CancelToken &) { return 2; });
  submitInto(runner, g2, sameGeneration, [](const CancelToken &) { return 3; });
  ASSERT_TRUE(waitUntil([&] { return runner.idle(); }));
  EXPECT_FALSE(staleRan.load()) << "a task submitted for an older generation never starts";
  EXPECT_EQ(stale.dropped, 1);
  // Tasks of one generation do not cancel each other.
  EXPECT_EQ(current.value, 2);
  EXPECT_EQ(sameGeneration.value, 3);
}

TEST(TaskRunner, FailuresOfTheNewestAreDeliveredAndCancelledOnesDropped) {
  Ends broken, stopped, cancelledAlone, beside;
  Gate gate;
  TaskRunner runner;
  const auto release = qScopeGuard([&gate] { gate.open(); });
  const int g = runner.advance();
  submitInto(runner, g, broken,
             [](const CancelToken &) -> int { throw std::runtime_error("guasto"); });
  // Work that stops itself deep in its calls throws Cancelled: that is no failure.
  submitInto(runner, g, stopped, [](const CancelToken &) -> int { throw Cancelled(); });
  // The token is checked after the gate, which opens only after cancel: the work either never
  // starts or throws Cancelled at the check, and in both cases ends as dropped.
  const CancelToken one = submitInto(runner, g, cancelledAlone, [&](const CancelToken &t) {
    gate.wait();
    t.check();
    return 1;
  });
  submitInto(runner, g, beside, [](const CancelToken &) { return 4; });
  one.cancel();
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return runner.idle(); }));
  EXPECT_EQ(broken.failed, 1);
  EXPECT_EQ(broken.failure, "guasto");
  EXPECT_EQ(stopped.dropped, 1);
  EXPECT_EQ(stopped.failed, 0);
  EXPECT_EQ(cancelledAlone.dropped, 1);
  EXPECT_EQ(cancelledAlone.total(), 1);
  EXPECT_EQ(beside.value, 4) << "cancelling one task leaves its generation alone";
}

TEST(TaskRunner, WorkWithoutAResultAndAContextThatIsGone) {
  int doneCount = 0;
  Ends orphan;
  Gate gate;
  TaskRunner runner;
  const auto release = qScopeGuard([&gate] { gate.open(); });
  // Work that returns nothing has a done callback without an argument. No advance is needed: the
  // generation the runner starts with is valid.
  runner.submit(
      runner.generation(), [](const CancelToken &) {}, [&doneCount] { ++doneCount; }, {});
  auto *context = new QObject;
  TaskOptions options = droppedInto(orphan);
  options.context = context;
  runner.submit(
      runner.generation(),
      [&gate](const CancelToken &) {
        gate.wait();
        return 1;
      },
      [&orphan](int) { ++orphan.done; }, {}, options);
  // Goes while the gate still holds back the result, so no callback can have run before the
  // context is lost.
  delete context;
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return runner.idle(); }));
  EXPECT_EQ(doneCount, 1);
  EXPECT_EQ(orphan.total(), 0) << "nothing is told to a context that is gone";
}

TEST(TaskRunner, PriorityOrdersTheWaitingTasks) {
  Gate gate;
  std::vector<int> order;
  std::mutex orderMutex;
  // A single worker, taken up by the task at the gate: the three tasks below wait together, and
  // their priorities decide who goes next.
  TaskRunner runner(1);
  const auto release = qScopeGuard([&gate] { gate.open(); });
  const int g = runner.generation();
  runner.submit(
      g, [&gate](const CancelToken &) { gate.wait(); }, [] {}, {});
  for (int priority : {0, 5, 1}) {
    TaskOptions options;
    options.priority = priority;
    runner.submit(
        g,
        [&, priority](const CancelToken &) {
          std::lock_guard lock(orderMutex);
          order.push_back(priority);
        },
        [] {}, {}, options);
  }
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return runner.idle(); }));
  // Submitted as 0, 5, 1: the highest number runs first.
  EXPECT_EQ(order, (std::vector<int>{5, 1, 0}));
}

TEST(TaskRunner, ClosingCancelsTheRunningWorkWithoutDeliveringIt) {
  SteppedWork work;
  bool told = false;
  {
    TaskRunner runner;
    runner.submit(
        runner.generation(), [&work](const CancelToken &t) { return work(t); },
        [&told](int) { told = true; }, [&told](std::exception_ptr) { told = true; });
    work.allowed = 1;
    ASSERT_TRUE(waitUntil([&] { return work.reached.load() == 1; }));
  } // ends here only because the work sees its token cancelled
  // Gives a delivery that was queued before the runner closed its chance to show up in told.
  QCoreApplication::processEvents();
  EXPECT_EQ(work.reached.load(), 1);
  EXPECT_FALSE(told);
}

TEST(CancelToken, AFreeTokenIsCancelledOnlyByItsOwnCancel) {
  const CancelToken token;
  EXPECT_FALSE(token.cancelled());
  EXPECT_NO_THROW(token.check());
  // Copies share one cancelled state, so cancelling the copy is seen through the first token, even
  // though both are const.
  const CancelToken copy = token;
  copy.cancel();
  EXPECT_TRUE(token.cancelled());
  EXPECT_THROW(token.check(), Cancelled);
}

} // namespace
} // namespace tessaro
