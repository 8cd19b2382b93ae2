#include "shell/word_download.h"

#include "core/output_file.h"
#include "core/strings.h"
#include "export/word_export.h"
#include "shell/main_window.h"
#include "shell/saved_file.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <array>
#include <exception>

namespace tessaro {
namespace {

const QString FAILED = QStringLiteral("The Word file couldn’t be prepared.");

} // namespace

WordDownload::WordDownload(MainWindow &window) : QObject(&window), m_window(window) {}

QString WordDownload::note() const {
  const auto &side = m_window.runner().sides[1];
  return side ? wordNote(*side) : QString();
}

void WordDownload::start() {
  const ComparisonRunner &runner = m_window.runner();
  if (m_running || !runner.sides[1] || !runner.result) {
    return;
  }
  const QString folder = saveFolder(runner.sides[1]->file.path);
  const QString proposed = QDir(folder).filePath(wordDownloadName(runner.sides[1]->file.name));
  const QString path =
      QFileDialog::getSaveFileName(&m_window, QString(), proposed, QStringLiteral("Word (*.docx)"));
  if (!path.isEmpty()) {
    saveTo(path);
  }
}

void WordDownload::saveTo(const QString &path) {
  const ComparisonRunner &runner = m_window.runner();
  if (m_running || !runner.sides[0] || !runner.sides[1] || !runner.result) {
    return;
  }
  // Refused at once when it would replace one of the compared files, a folder or a device.
  const OutputTarget target = downloadTarget(path, runner);
  try {
    checkOutputTarget(target);
  } catch (const UserError &e) {
    m_window.toast(e.message());
    emit finished(false);
    return;
  }
  m_running = true;
  m_window.busy(true, tx(QStringLiteral("Preparing the Word file…")));
  // The worker has its own copy: a later run replaces the runner's sides, not these.
  const std::array<Side, 2> sides{*runner.sides[0], *runner.sides[1]};
  const std::vector<Hunk> hunks = runner.result->hunks;
  const QDateTime when = QDateTime::currentDateTime();
  struct Failure {
    std::exception_ptr making;
    QString writing;
  };
  auto failure = std::make_shared<Failure>();
  QThread *worker = QThread::create([sides, hunks, when, target, failure] {
    QByteArray docx;
    try {
      docx = wordWithRevisions(sides[0], sides[1], hunks, when);
    } catch (...) {
      failure->making = std::current_exception();
      return;
    }
    try {
      saveOutputFile(target, docx);
    } catch (const UserError &e) {
      failure->writing = e.message(); // which file, and why it could not be written
    }
  });
  QPointer<WordDownload> self(this);
  connect(worker, &QThread::finished, this, [self, worker, failure, path] {
    worker->deleteLater();
    if (!self) {
      return;
    }
    self->m_running = false;
    self->m_window.busy(false);
    if (failure->making) {
      failureText(failure->making, FAILED); // logs it
      self->m_window.toast(tx(FAILED));
    } else if (!failure->writing.isEmpty()) {
      self->m_window.toast(failure->writing);
    } else {
      announceSaved(self->m_window, path);
    }
    emit self->finished(!failure->making && failure->writing.isEmpty());
  });
  // Two frames for the veil to be painted before the work starts.
  QTimer::singleShot(32, worker, [worker] { worker->start(); });
}

} // namespace tessaro
