// The window's PDF download: the comparison prepared on a worker thread behind the busy veil,
// the print dialog with the window title as the proposed name, then the file written (saving as
// PDF) or the sheets sent to the printer, the title restored and the job forgotten.
#pragma once

#include "core/task_runner.h"
#include "print/print_layout.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

namespace tessaro {

class MainWindow;

class PdfDownload : public QObject {
  Q_OBJECT
public:
  explicit PdfDownload(MainWindow &window);

  // Starts a job for `layout`, replacing any job still open. Nothing happens without a
  // comparison on screen.
  void start(PrintLayout layout);
  // The job in progress is given up; a result that arrives later is dropped.
  void cleanup();
  bool isRunning() const { return m_open; }

signals:
  // The job ended: the file or the printout is done (`ok`), or it was cancelled or failed.
  void finished(bool ok);

private:
  void prepared(int job, const QByteArray &pdf);
  void failed(int job, std::exception_ptr failure);
  void progress(int job, int done, int total);
  void dropped(int job);
  // The job's work on the window's runner; `done` hears of its result.
  template <typename Work, typename Done> void submitJob(int job, Work work, Done done);
  // The sheets drawn for a paper printer, on a worker thread behind the veil.
  void printOnPaper(int job, std::shared_ptr<QPrinter> printer);

  MainWindow &m_window;
  int m_job = 0; // the newest job; results of older ones are dropped
  bool m_open = false;
  PrintLayout m_layout = PrintLayout::Both;
  QString m_title; // the window title before the job
  std::optional<CancelToken> m_task; // the job's work while it runs
};

// The Download menu's layout items ("redline", "both", "0", "1") on `window`.
void downloadPdf(MainWindow &window, const QString &layout);

} // namespace tessaro
