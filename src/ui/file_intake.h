// How files reach the two slots of the landing screen: the name rule, picks and drops, the swap,
// and the start of a comparison 350 ms after both slots hold a file.
#pragma once

#include "core/run_state.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

class QMimeData;

namespace tessaro {

inline constexpr int START_DELAY_MS = 350;

// A name ending in ".docx" or ".pdf", in any letter case.
bool acceptName(const QString &name);

// The record of a local file: name, size, media type, last-modified time and path.
FileRef fileRefFor(const QString &path);

// The local files a drag carries, in the order the platform lists them.
QList<FileRef> draggedFiles(const QMimeData *mime);
// How many files a drag carries.
int dragCount(const QMimeData *mime);

// The slot rules over the run state's slots and order; the state tells of every change.
class FileIntake : public QObject {
  Q_OBJECT
public:
  explicit FileIntake(RunState &state, QObject *parent = nullptr);

  // One file into slot `i`, refused with a toast unless its name is accepted.
  void setPending(int i, const FileRef &file);
  // Files dropped on the zone `zone`, or anywhere on the landing screen when none.
  void drop(const QList<FileRef> &files, std::optional<int> zone);
  // Exchanges the two slots, empty ones too; the order is the user's from now on.
  void swap();
  // Restarts the wait before the comparison starts, when both slots hold a file.
  void maybeStart();
  void cancelStart() { m_startTimer.stop(); }
  bool startIsPending() const { return m_startTimer.isActive(); }

signals:
  void toast(const QString &message);
  void start(const FileRef &left, const FileRef &right);

private:
  void takeTwo(const QList<FileRef> &files);

  RunState &m_state;
  QTimer m_startTimer;
};

} // namespace tessaro
