// The window's Word download: where to save it, the busy veil while the file is made on a worker
// thread, and the toast when it fails.
#pragma once

#include <QObject>
#include <QString>

namespace tessaro {

class MainWindow;

class WordDownload : public QObject {
  Q_OBJECT
public:
  explicit WordDownload(MainWindow &window);

  // The note under the menu's "Word con revisioni" item for the comparison on screen.
  QString note() const;
  // Asks where to save (the Downloads folder and "{name} - con revisioni.docx" proposed), then
  // makes the file. Nothing happens without a comparison on screen or while one is being made.
  void start();
  // The same without the dialog, into `path`.
  void saveTo(const QString &path);
  bool isRunning() const { return m_running; }

signals:
  // The file is in place (`ok`) or the failure was shown.
  void finished(bool ok);

private:
  MainWindow &m_window;
  bool m_running = false;
};

} // namespace tessaro
