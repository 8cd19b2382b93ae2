/*
 * Turns each Qt message into one line with a UTC time, a level and a category, and appends it to a
 * file. startDiagnosticLog only notes the path and installs the handler; the first message then
 * opens the file. Both work on one shared Log under its mutex, since messages can come from
 * different threads.
 */
#include "core/run_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace tessaro {
namespace {

// The mutex covers the other fields; openLogFile expects its caller to hold it.
struct Log {
  std::mutex mutex;
  QFile file;
  // The file not yet opened: a run that says nothing never touches the cache folder.
  QString pending;
  bool alsoToTerminal = false;
};

Log &theLog() {
  static Log log;
  return log;
}

const char *levelName(QtMsgType type) {
  switch (type) {
  case QtDebugMsg:
    return "debug";
  case QtInfoMsg:
    return "info";
  case QtWarningMsg:
    return "warning";
  case QtCriticalMsg:
    return "critical";
  case QtFatalMsg:
    return "fatal";
  }
  return "?";
}

// Starts the file at `path` again when it has grown too large, keeping the previous one.
void openLogFile(Log &log, const QString &path) {
  log.file.close();
  if (QFileInfo(path).size() > LOG_MAX_BYTES) {
    const QString old = path + QStringLiteral(".old");
    // QFile::rename doesn't overwrite, so the older copy has to go first.
    QFile::remove(old);
    QFile::rename(path, old);
  }
  log.file.setFileName(path);
  if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    // The file stays closed, and later messages skip it.
    log.file.setFileName(QString());
  }
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  const QByteArray line =
      (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' ' +
       QLatin1String(levelName(type)) + u' ' +
       QLatin1String(context.category ? context.category : "default") + QStringLiteral(": ") +
       message + u'\n')
          .toUtf8();
  Log &log = theLog();
  std::lock_guard lock(log.mutex);
  if (!log.pending.isEmpty()) {
    QDir().mkpath(QFileInfo(log.pending).absolutePath());
    openLogFile(log, log.pending);
    log.pending.clear();
  }
  if (log.file.isOpen()) {
    // Measured before writing, so the last line may take the file past the limit.
    if (log.file.size() > LOG_MAX_BYTES) {
      openLogFile(log, log.file.fileName());
    }
    log.file.write(line);
    // Qt aborts after a fatal message, and a buffered line would be lost.
    log.file.flush();
  }
  if (log.alsoToTerminal || type == QtFatalMsg) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  }
}

} // namespace

QString diagnosticLogPath(const QString &program) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .filePath(QStringLiteral("cloud.brevimo.tessaro/") + program + QStringLiteral(".log"));
}

void startDiagnosticLog(const QString &path, bool alsoToTerminal) {
  Log &log = theLog();
  {
    std::lock_guard lock(log.mutex);
    log.alsoToTerminal = alsoToTerminal;
    log.file.close();
    log.pending = path;
  }
  // Installed after the lock is released, with the path already in place.
  qInstallMessageHandler(writeMessage);
}

} // namespace tessaro
