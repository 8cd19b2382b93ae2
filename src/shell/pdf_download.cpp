#include "shell/pdf_download.h"

#include "core/output_file.h"
#include "core/strings.h"
#include "print/pdf_export.h"
#include "shell/main_window.h"
#include "shell/saved_file.h"
#include "views/render_pass.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>

#include <array>
#include <exception>
#include <functional>
#include <memory>

namespace tessaro {
namespace {

const QString FAILED = QStringLiteral("The PDF couldn’t be prepared.");

// A job's own copy of the comparison: a later run replaces the runner's sides, not these. The
// pages are laid out again on the thread that paints them: a text layout keeps the font engines
// of the thread that made it.
struct JobData {
  std::array<Side, 2> sides;
  ComparisonResult result;
  std::array<RenderedSide, 2> pages;
  PrintSource source;

  // Drops the pages on the thread that laid them out, while its font engines are still there.
  void release() {
    source = {};
    pages = {};
  }

  void prepare(const QDateTime &created) {
    for (int i = 0; i < 2; ++i) {
      pages[static_cast<size_t>(i)] = renderSide(sides, i, result);
    }
    source.sides = {&sides[0], &sides[1]};
    source.result = &result;
    source.pages = {&pages[0], &pages[1]};
    source.dates = printDates(sides[0], sides[1]);
    source.created = created;
  }
};

struct ReleaseOnExit {
  JobData &data;
  ~ReleaseOnExit() { data.release(); }
};

// Whatever went wrong, the user is told one thing; the cause is logged.
void showFailure(MainWindow &window, std::exception_ptr failure) {
  failureText(failure, FAILED);
  window.toast(tx(FAILED));
}

// Runs `work` on a worker thread while the interface goes on (the veil animates meanwhile).
void offThreadAndWait(const std::function<void()> &work) {
  std::exception_ptr failure;
  QEventLoop loop;
  QThread *worker = QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  worker->wait();
  delete worker;
  if (failure) {
    std::rethrow_exception(failure);
  }
}

PdfDownload *downloadOf(MainWindow &window) {
  auto *d = window.findChild<PdfDownload *>(QString(), Qt::FindDirectChildrenOnly);
  return d ? d : new PdfDownload(window);
}

} // namespace

PdfDownload::PdfDownload(MainWindow &window) : QObject(&window), m_window(window) {}

void PdfDownload::start(PrintLayout layout) {
  const ComparisonRunner &runner = m_window.runner();
  if (!runner.sides[0] || !runner.sides[1] || !runner.result) {
    return;
  }
  cleanup();
  const int job = ++m_job;
  m_open = true;
  m_layout = layout;
  m_title = m_window.windowTitle();
  m_window.busy(true, tx(QStringLiteral("Preparing the PDF…")));
  auto data = std::make_shared<JobData>();
  data->sides = {*runner.sides[0], *runner.sides[1]};
  data->result = *runner.result;
  auto bytes = std::make_shared<QByteArray>();
  auto failure = std::make_shared<std::exception_ptr>();
  QPointer<PdfDownload> self(this);
  const QDateTime created = QDateTime::currentDateTime();
  QThread *worker = QThread::create([self, job, layout, data, bytes, failure, created] {
    const ReleaseOnExit release{*data};
    try {
      data->prepare(created);
      *bytes = comparisonPdf(data->source, layout, [self, job](int done, int total) {
        QMetaObject::invokeMethod(self, [self, job, done, total] {
          if (self) {
            self->progress(job, done, total);
          }
        });
      });
    } catch (...) {
      *failure = std::current_exception();
    }
  });
  connect(worker, &QThread::finished, this, [self, worker, job, bytes, failure] {
    worker->deleteLater();
    if (!self) {
      return;
    }
    if (*failure) {
      self->failed(job, *failure);
    } else {
      self->prepared(job, *bytes);
    }
  });
  // Two frames for the veil to be painted before the work starts.
  QTimer::singleShot(32, worker, [worker] { worker->start(); });
}

void PdfDownload::progress(int job, int done, int total) {
  if (job == m_job && m_open) {
    m_window.busy(true, tx(QStringLiteral("Preparing the PDF… page {n} of {total}"),
                           {{"n", QString::number(done)}, {"total", QString::number(total)}}));
  }
}

void PdfDownload::failed(int job, std::exception_ptr failure) {
  if (job != m_job || !m_open) {
    return; // replaced or given up meanwhile: the newer state is left alone
  }
  cleanup();
  m_window.busy(false);
  showFailure(m_window, failure);
  emit finished(false);
}

void PdfDownload::prepared(int job, const QByteArray &pdf) {
  if (job != m_job || !m_open) {
    return;
  }
  const ComparisonRunner &runner = m_window.runner();
  const QString title =
      printTitle(m_layout, runner.sides[0]->file.name, runner.sides[1]->file.name);
  m_window.setWindowTitle(title);
  m_window.busy(false);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  const QString folder = saveFolder(runner.sides[1]->file.path);
  printer.setOutputFileName(QDir(folder).filePath(title + QStringLiteral(".pdf")));
  QPrintDialog dialog(&printer, &m_window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (job != m_job || !m_open) {
    return;
  }
  bool ok = false;
  if (accepted) {
    try {
      if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString path = printer.outputFileName();
        saveOutputFile(downloadTarget(path, runner), pdf);
        announceSaved(m_window, path);
      } else {
        // A paper printer gets the sheets drawn at its own resolution.
        m_window.busy(true, tx(QStringLiteral("Preparing the PDF…")));
        JobData data;
        data.sides = {*runner.sides[0], *runner.sides[1]};
        data.result = *runner.result;
        const PrintLayout layout = m_layout;
        offThreadAndWait([&] {
          const ReleaseOnExit release{data};
          data.prepare(QDateTime::currentDateTime());
          printComparison(printer, data.source, layout);
        });
        m_window.busy(false);
      }
      ok = true;
    } catch (const OutputRefused &e) {
      m_window.toast(e.message()); // which file, and why it could not be written
    } catch (...) {
      m_window.busy(false);
      showFailure(m_window, std::current_exception());
    }
  }
  cleanup();
  emit finished(ok);
}

void PdfDownload::cleanup() {
  if (m_open) {
    m_window.setWindowTitle(m_title);
  }
  m_open = false;
}

void downloadPdf(MainWindow &window, const QString &layout) {
  if (const auto parsed = parsePrintLayout(layout)) {
    downloadOf(window)->start(*parsed);
  }
}

} // namespace tessaro
