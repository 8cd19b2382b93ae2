/*
 * Turns paths and drags into file records, puts them into the run state's two pending slots and
 * asks for a comparison once both are filled. Picks, double drops and swaps each set the
 * manual-order flag, change the slots and end in maybeStart(), which restarts a single-shot timer.
 */
#include "ui/file_intake.h"

#include "core/strings.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace tessaro {

bool acceptName(const QString &name) {
  return name.endsWith(u".docx", Qt::CaseInsensitive) ||
         name.endsWith(u".pdf", Qt::CaseInsensitive);
}

FileRef fileRefFor(const QString &path) {
  const QFileInfo info(path);
  FileRef f;
  f.name = info.fileName();
  f.size = info.size();
  f.mime = QMimeDatabase().mimeTypeForFile(info).name();
  const QDateTime modified = info.lastModified();
  // A file without a valid modification time is recorded as 0.
  f.lastModified = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
  f.path = info.absoluteFilePath();
  return f;
}

QList<FileRef> draggedFiles(const QMimeData *mime) {
  QList<FileRef> files;
  if (!mime || !mime->hasUrls()) {
    return files;
  }
  for (const QUrl &url : mime->urls()) {
    if (url.isLocalFile()) {
      files.append(fileRefFor(url.toLocalFile()));
    }
  }
  return files;
}

int dragCount(const QMimeData *mime) {
  if (!mime || !mime->hasUrls()) {
    return 0;
  }
  const QList<QUrl> urls = mime->urls();
  return static_cast<int>(
      std::count_if(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); }));
}

FileIntake::FileIntake(RunState &state, QObject *parent) : QObject(parent), m_state(state) {
  m_startTimer.setSingleShot(true);
  m_startTimer.setInterval(START_DELAY_MS);
  connect(&m_startTimer, &QTimer::timeout, this, [this] {
    const FileSlots &pending = m_state.pending();
    // Read again at the timeout, since the slots may have changed during the wait.
    if (pending[0] && pending[1]) {
      emit start(*pending[0], *pending[1]);
    }
  });
}

void FileIntake::setPending(int i, const FileRef &file) {
  // A refused file leaves the slots, the order flag and a running timer untouched.
  if (!acceptName(file.name)) {
    emit toast(
        file.name.endsWith(u".doc", Qt::CaseInsensitive)
            ? tx(QStringLiteral(".doc files aren’t supported: save them as .docx from Word."))
            : tx(QStringLiteral("Use a .docx or .pdf file.")));
    return;
  }
  m_state.setManualOrder(false);
  m_state.setPendingFile(i, file);
  maybeStart();
}

void FileIntake::drop(const QList<FileRef> &files, std::optional<int> zone) {
  if (files.size() > 2) {
    emit toast(tx(QStringLiteral("You can compare only two files at a time: drag one or two.")));
  } else if (files.size() == 2) {
    takeTwo(files);
  } else if (files.size() == 1) {
    // Without a zone the file goes left if that slot is empty, otherwise right, replacing what is
    // there.
    setPending(zone.value_or(m_state.pendingFile(0) ? 1 : 0), files.front());
  }
}

void FileIntake::takeTwo(const QList<FileRef> &files) {
  // Two files dropped together are taken whatever their names; reading them tells what is wrong.
  m_state.setManualOrder(false);
  m_state.setPending({files[0], files[1]});
  maybeStart();
}

void FileIntake::swap() {
  m_state.setManualOrder(true);
  m_state.swapPending();
  maybeStart();
}

void FileIntake::maybeStart() {
  // Stops first, so each change begins the full wait again and an emptied slot ends it.
  m_startTimer.stop();
  if (m_state.pendingFile(0) && m_state.pendingFile(1)) {
    m_startTimer.start();
  }
}

} // namespace tessaro
