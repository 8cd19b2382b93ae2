// The application window: the top bar over the landing screen or the workspace, the overlays
// above them, and the comparison runner's host.
#pragma once

#include "core/run.h"
#include "core/task_runner.h"
#include "ui/file_intake.h"

#include <QWidget>

class QSettings;

namespace tessaro {

class AskDialog;
class BusyVeil;
class LandingScreen;
class Toast;
class TopBar;
class Workspace;
class WorkspaceChrome;

class MainWindow : public QWidget, public RunHost {
  Q_OBJECT
public:
  MainWindow(SideReaders readers, QSettings &store, QWidget *parent = nullptr);
  ~MainWindow() override;

  void busy(bool on, const QString &text = {}) override;
  void progress(const QString &text, std::function<void()> stop) override;
  void toast(const QString &message) override;
  // A failure about one of the files names it; on the landing its zone gives the file up.
  void failure(const FailureText &shown) override;
  void ask(const AskRequest &request, std::function<void(bool)> answer) override;
  void showLanding() override;
  void showComparison(bool keepScroll) override;
  void showWorkspace();

  // Two files given at start: both slots filled, the comparison starts after the usual wait.
  void openFiles(const FileRef &left, const FileRef &right);
  // Nothing is waiting to start or running.
  bool isSettled() const;

  ComparisonRunner &runner() { return m_runner; }
  // The worker threads of the comparison and its exports: a new comparison cancels the work of
  // the old one. The render pass has its own.
  TaskRunner &tasks() { return m_tasks; }
  FileIntake &intake() { return m_intake; }
  TopBar *topBar() const { return m_topBar; }
  LandingScreen *landing() const { return m_landing; }
  Workspace *workspace() const { return m_workspace; }
  BusyVeil *busyVeil() const { return m_busy; }
  AskDialog *dialog() const { return m_dialog; }
  Toast *toastView() const { return m_toast; }
  WorkspaceChrome *chrome() const { return m_chrome; }

signals:
  // A finished comparison reached the screen; the page views draw it.
  void comparisonShown(bool keepScroll);

protected:
  void resizeEvent(QResizeEvent *event) override;
  // Escape on the landing returns to the comparison left there.
  void keyPressEvent(QKeyEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  // The Download menu's items: the comparison as PDF in its layouts, or as Word.
  void connectDownloads();
  bool workspaceShowing() const;
  void dropOnWorkspace(const QList<FileRef> &files, int side);
  void goHome();
  // The comparison on screen when the landing was opened over it, if any.
  bool comparisonLeft() const;
  // Back to the comparison left on the landing, with its files in the zones again.
  void backToComparison();
  // "Confronta": back to the comparison when the zones hold its files, else a new one.
  void compareFromLanding();
  void updateCompareButton();
  void wireChrome();
  void showTip(int h, QPoint global);
  void showPageLabels();

  // Made before the runner that uses it. It goes before the window's child widgets: whatever
  // still runs then is cancelled and delivered to no one.
  TaskRunner m_tasks;
  ComparisonRunner m_runner;
  FileIntake m_intake;
  QSettings &m_store;
  TopBar *m_topBar;
  QWidget *m_screens;
  LandingScreen *m_landing;
  Workspace *m_workspace;
  BusyVeil *m_busy;
  AskDialog *m_dialog;
  Toast *m_toast;
  WorkspaceChrome *m_chrome = nullptr;
  int m_tipHunk = -1; // the change whose tooltip shows
};

} // namespace tessaro
