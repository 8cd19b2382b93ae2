// The comparison flow: requests go to the task runner, each in a newer generation, and only the
// newest request's result comes back to the runner's thread.
#include "core/run.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <map>
#include <mutex>


namespace tessaro {
namespace {

// Handed on untranslated: failureText puts it through tx when the failure is no UserError with a
// text of its own.
const QString READ_FAILED = QStringLiteral("Something went wrong while reading the files.");
const QString ONE_FILE_FAILED = QStringLiteral("This file can’t be read.");

// What one comparison hands back from its worker: the sides travel with the result because
// compareSides builds their models in place.
struct Compared {
  std::array<Side, 2> sides;
  ComparisonResult result;
};

// Copies both sides out of their slots. An empty slot throws a logic_error, not a UserError, so
// compareNow shows the general text for it.
std::array<Side, 2> present(const std::array<std::optional<Side>, 2> &sides) {
  if (!sides[0] || !sides[1]) {
    throw std::logic_error("a comparison needs two sides");
  }
  return {*sides[0], *sides[1]};
}

} // namespace

ComparisonRunner::ComparisonRunner(RunHost &host, SideReaders readers, TaskRunner &tasks,
                                   QObject *parent)
    : QObject(parent), m_host(host), m_readers(std::move(readers)), m_tasks(tasks) {}

// Submits `work` as the newest request and counts it in m_working. Each of the three ways a
// request can end, done, failed or dropped, takes the count down again, which is what isBusy()
// relies on.
template <typename Work, typename Done>
void ComparisonRunner::offThread(Work work, Done done,
                                 std::function<void(std::exception_ptr)> failed) {
  // The older requests' work is cancelled: it ends at its next step, and nothing waits for it.
  const int generation = m_tasks.advance();
  ++m_working;
  TaskOptions options;
  options.context = this;
  options.dropped = [this] { --m_working; };
  m_tasks.submit(
      generation, std::move(work),
      [this, done = std::move(done)](auto result) mutable {
        // Taken down before `done` runs, because `done` may submit the next step: after a reading
        // the count goes from 1 to 0, and compareNow brings it back to 1.
        --m_working;
        done(std::move(result));
      },
      [this, failed = std::move(failed)](std::exception_ptr e) {
        --m_working;
        failed(e);
      },
      std::move(options));
}

void ComparisonRunner::start(const FileRef &left, const FileRef &right) {
  readBoth(left, right, false);
}

// Returns a copy, so switching recognition on for one request leaves m_readers as it was. Call it
// right before offThread: the progress it reports is tied to the generation that call will start.
SideReaders ComparisonRunner::readersFor(bool recognise) {
  SideReaders readers = m_readers;
  if (!recognise) {
    return readers;
  }
  // The pages of both files together: both may be scans, read at the same time.
  struct Told {
    std::mutex mutex;
    std::map<QString, std::pair<int, int>> pages; // by file path: done, total
  };
  auto told = std::make_shared<Told>();
  // Holds as long as the next advance() is offThread's own: with generation 4 current, the reports
  // carry 5 and match once the request has started.
  const int gen = m_tasks.generation() + 1; // the request about to start
  QPointer<ComparisonRunner> self(this);
  readers.recogniseScans = true;
  readers.recognising = [self, gen, told](const FileRef &file, int done, int total) {
    int sumDone = 0, sumTotal = 0;
    {
      std::lock_guard lock(told->mutex);
      // A new report replaces the file's earlier one, so pages are not counted twice. With one
      // file at 2 of 10 and the other at 1 of 4, the sums are 3 of 14. A file that has not
      // reported yet is missing from the total, which can therefore grow.
      told->pages[file.path] = {done, total};
      for (const auto &[path, p] : told->pages) {
        sumDone += p.first;
        sumTotal += p.second;
      }
    }
    // The readers report from worker threads, while the host and the state belong to the
    // application's thread, so the report is queued there. The text is made beforehand, from sums
    // taken under the lock.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, gen, told, text = recognisingText(sumDone, sumTotal)] {
          // Checked on delivery, not when queued: by then the runner may be gone, or a newer
          // request may have made this report stale. `self` comes first because the generation is
          // reached through it.
          if (!self || gen != self->m_tasks.generation()) {
            return;
          }
          self->m_host.progress(text, [self] {
            if (self) {
              // A newer generation cancels the reading's token: it ends at its next page, and
              // its result is not waited for.
              self->m_tasks.advance();
              self->m_host.busy(false);
            }
          });
        },
        Qt::QueuedConnection);
    return true; // the work's token, not this, stops the reading (stoppableBy)
  };
  return readers;
}

void ComparisonRunner::readFailed(std::exception_ptr e, const QString &general, bool recognised,
                                  const std::function<void(bool)> &retry) {
  // Rethrown just to learn its type. Any other exception ends in the empty handler below, and
  // fail() then gets the same pointer.
  try {
    std::rethrow_exception(e);
  } catch (const ScanRefused &refused) {
    // Asked on the first attempt alone. A refusal after recognition was already on goes to fail(),
    // or the same question would come back after each yes.
    if (!recognised) {
      m_host.busy(false);
      m_host.ask(scanQuestion(refused.file()), [retry](bool go) {
        if (go) {
          retry(true);
        }
      });
      return;
    }
  } catch (...) {
  }
  fail(e, general);
}

// The first of two requests: the files are read on a worker, then put in order and stored here,
// and compareNow submits the comparison as a second request.
void ComparisonRunner::readBoth(const FileRef &left, const FileRef &right, bool recognise) {
  m_host.busy(true, recognise ? tx(QStringLiteral("Recognising the text…"))
                              : tx(QStringLiteral("Reading the documents…")));
  const SideReaders readers = readersFor(recognise);
  offThread(
      [readers, left, right](const CancelToken &cancel) {
        return readSides(left, right, readers, cancel);
      },
      [this](std::array<Side, 2> read) {
        std::optional<DateSwap> swap;
        // Dates decide the order until the user has chosen one. The slots are swapped along with
        // the sides, so that both show the files in the same order.
        if (!m_state.manualOrder()) {
          swap = orderByDate(read, m_readers);
          if (swap) {
            m_state.swapPending();
          }
        }
        // Has to come before compareNow, which takes its sides from the state and not from its
        // caller.
        m_state.setSides({std::move(read[0]), std::move(read[1])});
        compareNow({true, false}, [this, swap] {
          if (swap) {
            m_host.sidesSwapped(*swap);
          }
        });
      },
      [this, left, right, recognise](std::exception_ptr e) {
        readFailed(e, READ_FAILED, recognise,
                   [this, left, right](bool again) { readBoth(left, right, again); });
      });
}

void ComparisonRunner::fail(std::exception_ptr e, const QString &general) {
  m_host.busy(false);
  const FailureText shown = failureText(e, general);
  m_host.failure(shown);
}

void ComparisonRunner::run(RunOptions options) { compareNow(options); }

void ComparisonRunner::replaceSide(int i, const FileRef &file) { readOne(i, file, false); }

// The state is touched only once the reading has succeeded, so a file that can't be read leaves
// the old side and slot in place.
void ComparisonRunner::readOne(int i, const FileRef &file, bool recognise) {
  m_host.busy(true, recognise ? tx(QStringLiteral("Recognising the text…"))
                              : tx(QStringLiteral("Reading the document…")));
  const SideReaders readers = readersFor(recognise);
  offThread([readers, file](const CancelToken &cancel) {
              return readSide(file, stoppableBy(readers, cancel));
            },
            [this, i, file](Side side) {
              m_state.setSide(i, std::move(side));
              m_state.setPendingFile(i, file);
              // Placing a file on a given side is a choice of order, so a later readBoth won't
              // swap by date.
              m_state.setManualOrder(true);
              const QString moved = i == 1 ? QStringLiteral("“{name}” is now on the right")
                                           : QStringLiteral("“{name}” is now on the left");
              const QString note = tx(moved, {{QStringLiteral("name"), file.name}});
              compareNow({true, false}, [this, note] { m_host.toast(note); });
            },
            [this, i, file, recognise](std::exception_ptr e) {
              readFailed(e, ONE_FILE_FAILED, recognise,
                         [this, i, file](bool again) { readOne(i, file, again); });
            });
}

// Nothing is read again: the loaded sides change places and are compared anew. The default options
// skip the similarity question.
void ComparisonRunner::invert() {
  m_state.swapSides();
  m_state.setManualOrder(true);
  const QString right = m_state.side(1) ? m_state.side(1)->file.name : QString();
  const QString note = tx(QStringLiteral("Now on the right: “{name}”"), {{QStringLiteral("name"), right}});
  compareNow({}, [this, note] { m_host.toast(note); });
}

// Works on a copy of the sides, so the state keeps its previous comparison until the new one is
// delivered. With a side missing it fails at once, and no request is submitted.
void ComparisonRunner::compareNow(RunOptions options, std::function<void()> finish) {
  m_host.busy(true, tx(QStringLiteral("Looking for changes…")));
  const SideReaders readers = m_readers;
  std::array<Side, 2> work;
  try {
    work = present(m_state.sides());
  } catch (...) {
    fail(std::current_exception(), READ_FAILED);
    return;
  }
  offThread(
      [readers, work = std::move(work)](const CancelToken &cancel) mutable {
        // Kept as a statement of its own: inside the braces below, the sides would be moved out
        // before compareSides could use them.
        ComparisonResult r = compareSides(work, readers, cancel);
        return Compared{std::move(work), std::move(r)};
      },
      [this, options, finish = std::move(finish)](Compared c) {
        m_state.setComparison(std::move(c.sides), std::move(c.result));
        m_host.busy(false);
        const double sim = m_state.result()->sim;
        // The result is already stored, so declining changes the screen and not the state. A
        // similarity of 0.39 asks, 0.4 does not.
        if (options.ask && sim < SIMILARITY_THRESHOLD) {
          m_host.ask(similarityQuestion(sim), [this, options, finish](bool go) {
            if (go) {
              m_host.showComparison(options.keepScroll);
            } else {
              m_host.showLanding();
            }
            if (finish) {
              finish();
            }
          });
          return;
        }
        m_host.showComparison(options.keepScroll);
        if (finish) {
          finish();
        }
      },
      [this](std::exception_ptr e) {
        fail(e, READ_FAILED);
      });
}

} // namespace tessaro
