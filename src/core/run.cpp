// The comparison flow: requests go to a worker thread, and their results come back to the
// runner's thread, where only the newest request's result is applied.
#include "core/run.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>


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
  m_host.busy(true, tx(QStringLiteral("Reading the documents…")));
  const SideReaders readers = m_readers;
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
      [this](std::exception_ptr e) {
        fail(e, READ_FAILED);
      });
}

void ComparisonRunner::fail(std::exception_ptr e, const QString &general) {
  m_host.busy(false);
  const FailureText shown = failureText(e, general);
  m_host.failure(shown);
}

void ComparisonRunner::run(RunOptions options) { compareNow(options); }

void ComparisonRunner::replaceSide(int i, const FileRef &file) {
  m_host.busy(true, tx(QStringLiteral("Reading the document…")));
  const SideReaders readers = m_readers;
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
            [this](std::exception_ptr e) {
              fail(e, ONE_FILE_FAILED);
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
