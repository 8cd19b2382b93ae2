#include "shell/main_window.h"

#include "core/strings.h"
#include "nav/pane_linking.h"
#include "nav/render_controller.h"
#include "shell/top_bar.h"
#include "shell/workspace.h"
#include "ui/ask_dialog.h"
#include "ui/busy_veil.h"
#include "ui/buttons.h"
#include "ui/landing_screen.h"
#include "ui/theme.h"
#include "ui/toast.h"

#include <QDragEnterEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace tessaro {

MainWindow::MainWindow(SideReaders readers, QSettings &store, QWidget *parent)
    : QWidget(parent), m_runner(*this, std::move(readers), this),
      m_intake(m_runner.pending, m_runner.manualOrder, this), m_store(store),
      m_topBar(new TopBar(this)), m_screens(new QWidget(this)),
      m_landing(new LandingScreen(m_intake, m_runner.pending, m_screens)),
      m_workspace(new Workspace(m_screens)), m_busy(new BusyVeil(this)),
      m_dialog(new AskDialog(this)), m_toast(new Toast(this)) {
  setWindowTitle(QStringLiteral("Tessaro"));
  setAcceptDrops(true);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_topBar);
  column->addWidget(m_screens, 1);
  auto *stack = new QVBoxLayout(m_screens);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(m_landing);
  stack->addWidget(m_workspace);

  connect(&m_intake, &FileIntake::toast, this, &MainWindow::toast);
  connect(&m_intake, &FileIntake::start, this,
          [this](const FileRef &left, const FileRef &right) { m_runner.start(left, right); });
  connect(m_topBar->themeButton(), &QAbstractButton::clicked, this,
          [this] { theme().toggle(m_store); });
  connect(m_topBar->homeButton(), &QAbstractButton::clicked, this, &MainWindow::goHome);
  connect(m_topBar->newButton(), &QAbstractButton::clicked, this, &MainWindow::newComparison);
  connect(m_workspace->invertButton(), &QAbstractButton::clicked, this,
          [this] { m_runner.invert(); });
  PaneLinking &linking = m_workspace->linking();
  connect(m_topBar->previousButton(), &QAbstractButton::clicked, this, [&linking] { linking.step(-1); });
  connect(m_topBar->nextButton(), &QAbstractButton::clicked, this, [&linking] { linking.step(1); });
  RenderController &renderer = m_workspace->renderer();
  connect(&renderer, &RenderController::firstPagesShown, this, [this] { busy(false); });
  connect(&renderer, &RenderController::failed, this, [this](const QString &message) {
    busy(false);
    toast(message);
  });
  showLanding();
}

MainWindow::~MainWindow() = default;

void MainWindow::busy(bool on, const QString &text) {
  m_busy->busy(on, text);
  // A toast stays readable above the veil that follows it.
  m_toast->raise();
}

void MainWindow::toast(const QString &message) { m_toast->toast(message); }

void MainWindow::ask(const AskRequest &request, std::function<void(bool)> answer) {
  m_workspace->clearDrag();
  m_dialog->ask(request.title, request.text, request.ok, request.cancel, request.pct,
                std::move(answer));
  m_toast->raise();
}

void MainWindow::showLanding() {
  for (size_t i = 0; i < 2; ++i) {
    if (m_runner.sides[i]) {
      m_runner.pending[i] = m_runner.sides[i]->file;
    }
  }
  m_workspace->clearDrag();
  m_workspace->hide();
  m_landing->show();
  m_topBar->setWorkspaceItemsShown(false);
  m_landing->paintDrops();
}

void MainWindow::showWorkspace() {
  m_landing->hide();
  m_workspace->show();
  m_topBar->setWorkspaceItemsShown(true);
}

void MainWindow::showComparison(bool keepScroll) {
  showWorkspace();
  // The veil stays until both sides' first pages are on screen.
  busy(true);
  m_workspace->renderer().render({*m_runner.sides[0], *m_runner.sides[1]}, *m_runner.result,
                                 keepScroll);
  emit comparisonShown(keepScroll);
}

void MainWindow::openFiles(const FileRef &left, const FileRef &right) {
  m_intake.drop({left, right}, std::nullopt);
}

bool MainWindow::isSettled() const {
  return !m_intake.startIsPending() && !m_runner.isBusy() && !m_workspace->renderer().isBusy() &&
         !m_workspace->linking().busy() &&
         m_workspace->pageImages().idle();
}

void MainWindow::goHome() {
  if (m_runner.sides[0]) {
    showLanding();
  }
}

void MainWindow::newComparison() {
  m_intake.cancelStart();
  m_runner.pending = {};
  m_runner.sides = {};
  showLanding();
}

bool MainWindow::workspaceShowing() const { return m_workspace->isVisible(); }

void MainWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  m_toast->raise();
}

// Drags that no screen took: over the top bar, the veils, and the whole workspace.
void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  const int count = dragCount(event->mimeData());
  if (count == 0 || (workspaceShowing() && m_dialog->isShowing())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (workspaceShowing()) {
    m_workspace->showDrag(count, m_workspace->mapFrom(this, event->position().toPoint()));
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event) {
  if (workspaceShowing()) {
    if (m_dialog->isShowing()) {
      m_workspace->clearDrag();
      event->ignore();
      return;
    }
    m_workspace->showDrag(dragCount(event->mimeData()),
                          m_workspace->mapFrom(this, event->position().toPoint()));
  }
  event->acceptProposedAction();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent *) { m_workspace->clearDrag(); }

void MainWindow::dropEvent(QDropEvent *event) {
  m_workspace->clearDrag();
  const QList<FileRef> files = draggedFiles(event->mimeData());
  if (files.isEmpty() || m_dialog->isShowing()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (!workspaceShowing()) {
    m_intake.drop(files, std::nullopt);
    return;
  }
  dropOnWorkspace(files,
                  m_workspace->dropSide(m_workspace->mapFrom(this, event->position().toPoint())));
}

void MainWindow::dropOnWorkspace(const QList<FileRef> &files, int side) {
  if (files.size() > 2) {
    toast(tx(QStringLiteral("You can compare only two files at a time: drag one or two.")));
    return;
  }
  if (files.size() == 1) {
    m_runner.replaceSide(side, files.front());
    return;
  }
  const FileRef a = files[0];
  const FileRef b = files[1];
  AskRequest request;
  request.title = tx(QStringLiteral("Start a new comparison?"));
  request.text =
      tx(QStringLiteral("You dragged in two files, “{a}” and “{b}”. The open comparison will be "
                        "closed."),
         {{QStringLiteral("a"), a.name}, {QStringLiteral("b"), b.name}});
  request.ok = tx(QStringLiteral("New comparison"));
  request.cancel = tx(QStringLiteral("Cancel"));
  ask(request, [this, a, b](bool go) {
    if (!go) {
      return;
    }
    if (!acceptName(a.name) || !acceptName(b.name)) {
      toast(tx(QStringLiteral("Use .docx or .pdf files.")));
      return;
    }
    m_intake.cancelStart();
    m_runner.pending = {a, b};
    m_runner.manualOrder = false;
    m_runner.start(a, b);
  });
}

} // namespace tessaro
