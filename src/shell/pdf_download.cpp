#include "shell/pdf_download.h"

#include "core/output_file.h"
#include "core/strings.h"
#include "print/pdf_export.h"
#include "shell/main_window.h"
#include "shell/saved_file.h"
#include "views/render_pass.h"

#include <QDir>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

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

  void prepare(const QDateTime &created, const CancelToken &cancel) {
    for (int i = 0; i < 2; ++i) {
      cancel.check();
      pages[static_cast<size_t>(i)] = renderSide(sides, i, result);
    }
    source.sides = {&sides[0], &sides[1]};
    source.result = &result;
    source.pages = {&pages[0], &pages[1]};
    source.dates = printDates(sides[0], sides[1]);
    source.created = created;
  }
};

std::shared_ptr<JobData> jobData(const RunState &state) {
  auto data = std::make_shared<JobData>();
  data->sides = {*state.side(0), *state.side(1)};
  data->result = *state.result();
  return data;
}

struct ReleaseOnExit {
  JobData &data;
  ~ReleaseOnExit() { data.release(); }
};

// Whatever went wrong, the user is told one thing; the cause is logged.
void showFailure(MainWindow &window, std::exception_ptr failure) {
  failureText(failure, FAILED);
  window.toast(tx(FAILED));
}

PdfDownload *downloadOf(MainWindow &window) {
  auto *d = window.findChild<PdfDownload *>(QString(), Qt::FindDirectChildrenOnly);
  return d ? d : new PdfDownload(window);
}

} // namespace

PdfDownload::PdfDownload(MainWindow &window) : QObject(&window), m_window(window) {}

template <typename Work, typename Done> void PdfDownload::submitJob(int job, Work work, Done done) {
  TaskRunner &tasks = m_window.tasks();
  TaskOptions options;
  options.context = this;
  options.dropped = [this, job] { dropped(job); };
  m_task = tasks.submit(
      tasks.generation(), std::move(work), std::move(done),
      [this, job](std::exception_ptr failure) { failed(job, failure); }, std::move(options));
}

void PdfDownload::start(PrintLayout layout) {
  const RunState &state = m_window.runner().state();
  if (!state.hasSides() || !state.result()) {
    return;
  }
  cleanup();
  const int job = ++m_job;
  m_open = true;
  m_layout = layout;
  m_title = m_window.windowTitle();
  m_window.busy(true, tx(QStringLiteral("Preparing the PDF…")));
  const std::shared_ptr<JobData> data = jobData(state);
  QPointer<PdfDownload> self(this);
  const QDateTime created = QDateTime::currentDateTime();
  submitJob(
      job,
      [self, job, layout, data, created](const CancelToken &cancel) {
        const ReleaseOnExit release{*data};
        data->prepare(created, cancel);
        return comparisonPdf(data->source, layout, [self, job, &cancel](int done, int total) {
          cancel.check(); // a PDF page is the natural step of the sheets
          QMetaObject::invokeMethod(self, [self, job, done, total] {
            if (self) {
              self->progress(job, done, total);
            }
          });
        });
      },
      [this, job](const QByteArray &pdf) { prepared(job, pdf); });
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
  const RunState &state = m_window.runner().state();
  const QString title = printTitle(m_layout, state.side(0)->file.name, state.side(1)->file.name);
  m_window.setWindowTitle(title);
  m_window.busy(false);
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(title);
  const QString folder = saveFolder(state.side(1)->file.path);
  printer->setOutputFileName(QDir(folder).filePath(title + QStringLiteral(".pdf")));
  QPrintDialog dialog(printer.get(), &m_window);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (job != m_job || !m_open) {
    return;
  }
  if (accepted && printer->outputFormat() != QPrinter::PdfFormat) {
    printOnPaper(job, printer);
    return;
  }
  bool ok = false;
  if (accepted) {
    try {
      const QString path = printer->outputFileName();
      saveOutputFile(downloadTarget(path, state), pdf);
      announceSaved(m_window, path);
      ok = true;
    } catch (const OutputRefused &e) {
      m_window.toast(e.message()); // which file, and why it could not be written
    } catch (...) {
      showFailure(m_window, std::current_exception());
    }
  }
  cleanup();
  emit finished(ok);
}

void PdfDownload::printOnPaper(int job, std::shared_ptr<QPrinter> printer) {
  // A paper printer gets the sheets drawn at its own resolution.
  m_window.busy(true, tx(QStringLiteral("Preparing the PDF…")));
  const std::shared_ptr<JobData> data = jobData(m_window.runner().state());
  submitJob(
      job,
      [printer, data, layout = m_layout](const CancelToken &cancel) {
        const ReleaseOnExit release{*data};
        data->prepare(QDateTime::currentDateTime(), cancel);
        // Once sheets go to the printer they all go: half a printout helps no one.
        cancel.check();
        printer->setFullPage(true);
        printComparison(*printer, data->source, layout);
      },
      [this, job] {
        if (job == m_job && m_open) {
          m_window.busy(false);
          cleanup();
          emit finished(true);
        }
      });
}

void PdfDownload::dropped(int job) {
  // Given up for a newer job or a newer comparison: the veil belongs to the newer work.
  if (job == m_job && m_open) {
    cleanup();
    emit finished(false);
  }
}

void PdfDownload::cleanup() {
  if (m_task) {
    m_task->cancel();
    m_task.reset();
  }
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
