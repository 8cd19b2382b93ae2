// The comparison flow: requests go to a worker thread, and their results come back to the
// runner's thread, where only the newest request's result is applied.
#include "core/run.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <mutex>


namespace tessaro {
namespace {

const QString READ_FAILED = QStringLiteral("Something went wrong while reading the files.");
const QString ONE_FILE_FAILED = QStringLiteral("This file can’t be read.");

struct Compared {
  std::array<Side, 2> sides;
  ComparisonResult result;
};

std::array<Side, 2> present(const std::array<std::optional<Side>, 2> &sides) {
  if (!sides[0] || !sides[1]) {
    throw std::logic_error("a comparison needs two sides");
  }
  return {*sides[0], *sides[1]};
}

} // namespace

ComparisonRunner::ComparisonRunner(RunHost &host, SideReaders readers, QObject *parent)
    : QObject(parent), m_host(host), m_readers(std::move(readers)) {}

template <typename Work, typename Done>
void ComparisonRunner::offThread(Work work, Done done,
                                 std::function<void(std::exception_ptr)> failed) {
  const int gen = ++m_generation;
  ++m_working;
  QPointer<ComparisonRunner> self(this);
  QThreadPool::globalInstance()->start([self, gen, work = std::move(work), done = std::move(done),
                                        failed = std::move(failed)]() mutable {
    using Result = decltype(work());
    auto outcome = std::make_shared<std::optional<Result>>();
    std::exception_ptr error;
    try {
      *outcome = work();
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, gen, outcome, error, done = std::move(done), failed = std::move(failed)]() mutable {
          if (!self) {
            return;
          }
          --self->m_working;
          if (gen != self->m_generation) {
            return; // a newer request has taken over
          }
          if (error) {
            failed(error);
          } else {
            done(std::move(**outcome));
          }
        },
        Qt::QueuedConnection);
  });
}

void ComparisonRunner::start(const FileRef &left, const FileRef &right) {
  readBoth(left, right, false);
}

SideReaders ComparisonRunner::readersFor(bool recognise) {
  SideReaders readers = m_readers;
  if (!recognise) {
    return readers;
  }
  // The pages of both files together: both may be scans, read at the same time.
  struct Told {
    std::mutex mutex;
    std::map<QString, std::pair<int, int>> pages; // by file path: done, total
    std::atomic<bool> stop{false};
  };
  auto told = std::make_shared<Told>();
  const int gen = m_generation + 1; // the request about to start
  QPointer<ComparisonRunner> self(this);
  readers.recogniseScans = true;
  readers.recognising = [self, gen, told](const FileRef &file, int done, int total) {
    int sumDone = 0, sumTotal = 0;
    {
      std::lock_guard lock(told->mutex);
      told->pages[file.path] = {done, total};
      for (const auto &[path, p] : told->pages) {
        sumDone += p.first;
        sumTotal += p.second;
      }
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, gen, told, text = recognisingText(sumDone, sumTotal)] {
          if (!self || gen != self->m_generation || told->stop) {
            return;
          }
          self->m_host.progress(text, [self, told] {
            told->stop = true;
            if (self) {
              // The reading ends at its next page; its result is not waited for.
              ++self->m_generation;
              self->m_host.busy(false);
            }
          });
        },
        Qt::QueuedConnection);
    return !told->stop;
  };
  return readers;
}

void ComparisonRunner::readFailed(std::exception_ptr e, const QString &general, bool recognised,
                                  const std::function<void(bool)> &retry) {
  try {
    std::rethrow_exception(e);
  } catch (const ScanRefused &refused) {
    if (!recognised) {
      m_host.busy(false);
      m_host.ask(scanQuestion(refused.file()), [retry](bool go) {
        if (go) {
          retry(true);
        }
      });
      return;
    }
  } catch (const Cancelled &) {
    m_host.busy(false);
    return;
  } catch (...) {
  }
  fail(e, general);
}

void ComparisonRunner::readBoth(const FileRef &left, const FileRef &right, bool recognise) {
  m_host.busy(true, recognise ? tx(QStringLiteral("Recognising the text…"))
                              : tx(QStringLiteral("Reading the documents…")));
  const SideReaders readers = readersFor(recognise);
  offThread(
      [readers, left, right] { return readSides(left, right, readers); },
      [this](std::array<Side, 2> read) {
        std::optional<DateSwap> swap;
        if (!manualOrder) {
          swap = orderByDate(read, m_readers);
          if (swap) {
            std::swap(pending[0], pending[1]);
          }
        }
        sides = {std::move(read[0]), std::move(read[1])};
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

void ComparisonRunner::readOne(int i, const FileRef &file, bool recognise) {
  m_host.busy(true, recognise ? tx(QStringLiteral("Recognising the text…"))
                              : tx(QStringLiteral("Reading the document…")));
  const SideReaders readers = readersFor(recognise);
  offThread([readers, file] { return readSide(file, readers); },
            [this, i, file](Side side) {
              sides[static_cast<size_t>(i)] = std::move(side);
              pending[static_cast<size_t>(i)] = file;
              manualOrder = true;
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

void ComparisonRunner::invert() {
  std::swap(sides[0], sides[1]);
  std::swap(pending[0], pending[1]);
  manualOrder = true;
  const QString right = sides[1] ? sides[1]->file.name : QString();
  const QString note = tx(QStringLiteral("Now on the right: “{name}”"), {{QStringLiteral("name"), right}});
  compareNow({}, [this, note] { m_host.toast(note); });
}

void ComparisonRunner::compareNow(RunOptions options, std::function<void()> finish) {
  m_host.busy(true, tx(QStringLiteral("Looking for changes…")));
  const SideReaders readers = m_readers;
  std::array<Side, 2> work;
  try {
    work = present(sides);
  } catch (...) {
    fail(std::current_exception(), READ_FAILED);
    return;
  }
  offThread(
      [readers, work = std::move(work)]() mutable {
        ComparisonResult r = compareSides(work, readers);
        return Compared{std::move(work), std::move(r)};
      },
      [this, options, finish = std::move(finish)](Compared c) {
        sides = {std::move(c.sides[0]), std::move(c.sides[1])};
        result = std::move(c.result);
        m_host.busy(false);
        if (options.ask && result->sim < SIMILARITY_THRESHOLD) {
          m_host.ask(similarityQuestion(result->sim), [this, options, finish](bool go) {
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
