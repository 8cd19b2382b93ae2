#include "shell/word_download.h"

#include "core/output_file.h"
#include "core/strings.h"
#include "export/word_export.h"
#include "shell/main_window.h"
#include "shell/saved_file.h"

#include <QDir>
#include <QFileDialog>

#include <array>
#include <exception>

namespace tessaro {
namespace {

const QString FAILED = QStringLiteral("The Word file couldn’t be prepared.");

} // namespace

WordDownload::WordDownload(MainWindow &window) : QObject(&window), m_window(window) {}

QString WordDownload::note() const {
  const auto &side = m_window.runner().state().side(1);
  return side ? wordNote(*side) : QString();
}

void WordDownload::start() {
  const RunState &state = m_window.runner().state();
  if (m_running || !state.side(1) || !state.result()) {
    return;
  }
  const QString folder = saveFolder(state.side(1)->file.path);
  const QString proposed = QDir(folder).filePath(wordDownloadName(state.side(1)->file.name));
  const QString path =
      QFileDialog::getSaveFileName(&m_window, QString(), proposed, QStringLiteral("Word (*.docx)"));
  if (!path.isEmpty()) {
    saveTo(path);
  }
}

void WordDownload::saveTo(const QString &path) {
  const RunState &state = m_window.runner().state();
  if (m_running || !state.hasSides() || !state.result()) {
    return;
  }
  // Refused at once when it would replace one of the compared files, a folder or a device.
  const OutputTarget target = downloadTarget(path, state);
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
  const std::array<Side, 2> sides{*state.side(0), *state.side(1)};
  const std::vector<Hunk> hunks = state.result()->hunks;
  const QDateTime when = QDateTime::currentDateTime();
  TaskRunner &tasks = m_window.tasks();
  TaskOptions options;
  options.context = this;
  // A newer comparison took over before the file was written: the veil is the newer work's now.
  options.dropped = [this] {
    m_running = false;
    emit finished(false);
  };
  tasks.submit(
      tasks.generation(),
      [sides, hunks, when, target](const CancelToken &cancel) {
        const QByteArray docx = wordWithRevisions(sides[0], sides[1], hunks, when);
        cancel.check();
        try {
          saveOutputFile(target, docx);
        } catch (const UserError &e) {
          return e.message(); // which file, and why it could not be written
        }
        return QString();
      },
      [this, path](const QString &writing) {
        m_running = false;
        m_window.busy(false);
        if (writing.isEmpty()) {
          announceSaved(m_window, path);
        } else {
          m_window.toast(writing);
        }
        emit finished(writing.isEmpty());
      },
      [this](std::exception_ptr making) {
        m_running = false;
        m_window.busy(false);
        failureText(making, FAILED); // logs it
        m_window.toast(tx(FAILED));
        emit finished(false);
      },
      std::move(options));
}

} // namespace tessaro
