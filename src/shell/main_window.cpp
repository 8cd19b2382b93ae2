/*
 * Joins the landing screen and the workspace to the runner that compares two files. Files come in
 * through the intake, the compare button or a drop on the workspace and reach the runner, which
 * reports back through the host methods here; a finished result goes to the renderer, whose
 * signals lower the veil and update the bar and the chrome. The runner's state holds both the
 * compared sides and the files pending in the landing's zones, so moving between the screens means
 * bringing the two back in step. Signals are wired once, in the constructor, before the landing
 * first shows.
 */
#include "shell/main_window.h"

#include "core/strings.h"
#include "nav/change_panel.h"
#include "nav/change_tooltip.h"
#include "nav/page_pager.h"
#include "nav/page_pane.h"
#include "nav/pane_linking.h"
#include "nav/panel_toggle.h"
#include "nav/render_controller.h"
#include "nav/toolbar.h"
#include "nav/workspace_chrome.h"
#include "shell/pdf_download.h"
#include "shell/top_bar.h"
#include "shell/window_state.h"
#include "shell/word_download.h"
#include "shell/workspace.h"
#include "ui/ask_dialog.h"
#include "ui/busy_veil.h"
#include "ui/download_menu.h"
#include "ui/buttons.h"
#include "ui/landing_screen.h"
#include "ui/theme.h"
#include "ui/toast.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessaro {

// Members are built in the order the header declares them, whatever the order here. The runner
// takes `m_tasks`, the intake takes the runner's state, and the landing takes both the intake and
// `m_screens`, so a declaration moved above what it uses would be handed something not yet built.
MainWindow::MainWindow(SideReaders readers, QSettings &store, QWidget *parent)
    : QWidget(parent), m_runner(*this, std::move(readers), m_tasks, this),
      m_intake(m_runner.state(), this), m_store(store), m_topBar(new TopBar(this)),
      m_screens(new QWidget(this)),
      m_landing(new LandingScreen(m_intake, m_runner.state(), m_screens)),
      m_workspace(new Workspace(m_screens)), m_busy(new BusyVeil(this)),
      m_dialog(new AskDialog(this)), m_toast(new Toast(this)) {
  setWindowTitle(QStringLiteral("Tessaro"));
  setMinimumSize(WINDOW_MIN_SIZE);
  setAcceptDrops(true);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_topBar);
  column->addWidget(m_screens, 1);
  auto *stack = new QVBoxLayout(m_screens);
  stack->setContentsMargins(0, 0, 0, 0);
  // Both screens share one layout; showLanding and showWorkspace hide one and show the other, and
  // the visible one takes the whole space.
  stack->addWidget(m_landing);
  stack->addWidget(m_workspace);

  connect(&m_intake, &FileIntake::toast, this, &MainWindow::toast);
  connect(&m_intake, &FileIntake::start, this,
          [this](const FileRef &left, const FileRef &right) { m_runner.start(left, right); });
  connect(m_topBar->themeButton(), &QAbstractButton::clicked, this,
          [this] { theme().toggle(m_store); });
  connect(m_topBar->homeButton(), &QAbstractButton::clicked, this, &MainWindow::goHome);
  // Both lead to the landing with the two files still in their zones.
  connect(m_topBar->newButton(), &QAbstractButton::clicked, this, &MainWindow::goHome);
  connect(m_landing->compareButton(), &QAbstractButton::clicked, this,
          &MainWindow::compareFromLanding);
  // Connected before the showLanding call at the end, which resets the pending files and relies on
  // this to set the button.
  connect(&m_runner.state(), &RunState::pendingChanged, this, &MainWindow::updateCompareButton);
  connect(m_workspace->invertButton(), &QAbstractButton::clicked, this,
          [this] { m_runner.invert(); });
  connectDownloads();
  auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  RenderController &renderer = m_workspace->renderer();
  // These two signals are the counterpart of the veil that showComparison raises: a pass that
  // neither showed its first pages nor failed would leave the window covered.
  connect(&renderer, &RenderController::firstPagesShown, this, [this] { busy(false); });
  connect(&renderer, &RenderController::failed, this, [this](const QString &message) {
    busy(false);
    toast(message);
  });
  wireChrome();
  showLanding();
}

// Creates `m_chrome`, which is null until then. The slots that use it without a check,
// showPageLabels and showTip, are connected only after that point.
void MainWindow::wireChrome() {
  ChromeHosts hosts;
  hosts.window = this;
  hosts.heads = {m_workspace->paneHead(0), m_workspace->paneHead(1)};
  hosts.panel = m_workspace->panel();
  hosts.gutterHead = m_workspace->gutterHead();
  hosts.panelButton = m_topBar->panelButton();
  hosts.meter = m_topBar->meter();
  hosts.toast = [this](const QString &message) { toast(message); };
  hosts.workspaceShown = [this] { return workspaceShowing(); };
  hosts.dialogOpen = [this] { return m_dialog->isShowing(); };
  ViewState &state = m_workspace->viewState();
  m_chrome = new WorkspaceChrome(state, m_store, hosts, this);
  // The marks are read each time the workspace asks, so the column follows the panel switch
  // without being set again.
  m_workspace->setPanelColumn([this](int windowWidth) {
    return panelColumn(m_chrome->panelSwitch()->marks(), windowWidth);
  });
  m_topBar->follow(state, *m_chrome->panel());
  m_chrome->orderFocus(m_topBar->newButton(), {m_workspace->pane(0), m_workspace->pane(1)},
                       m_workspace->gutterHead());
  m_topBar->downloadButton()->setEnabled(false); // until a comparison is drawn
  RenderController &renderer = m_workspace->renderer();
  // The layout can be null here: the chrome then keeps what it last drew, and downloading is
  // turned off because there is nothing on screen to export.
  connect(&renderer, &RenderController::rendered, this, [this] {
    const auto layout = m_workspace->renderer().layout();
    if (layout) {
      m_chrome->render(layout->sides, layout->result,
                       {&layout->R[0].hunkPage, &layout->R[1].hunkPage});
    }
    m_topBar->downloadButton()->setEnabled(layout != nullptr);
  });
  connect(&renderer, &RenderController::firstPagesShown, m_chrome,
          &WorkspaceChrome::showRevisionsHint);
  // The current page depends on both the page positions and the scroll offset, so the labels are
  // worked out again when either changes.
  connect(&renderer, &RenderController::geometryChanged, this, &MainWindow::showPageLabels);
  for (int i = 0; i < 2; ++i) {
    connect(m_workspace->pane(i), &PagePane::scrolled, this, &MainWindow::showPageLabels);
  }
  // Every jump between changes glides both panes through the linking.
  PaneLinking &linking = m_workspace->linking();
  // Capturing a reference by reference binds to the linking object itself, not to the local name,
  // so these lambdas stay valid after this method returns, for as long as the workspace keeps that
  // object.
  connect(m_chrome, &WorkspaceChrome::stepRequested, this, [&linking](int d) { linking.step(d); });
  connect(m_topBar->nextButton(), &QAbstractButton::clicked, this, [&linking] { linking.step(1); });
  connect(m_topBar->previousButton(), &QAbstractButton::clicked, this,
          [&linking] { linking.step(-1); });
  connect(m_chrome, &WorkspaceChrome::goToRequested, this, [&linking](int n) { linking.goTo(n); });
  connect(m_chrome, &WorkspaceChrome::zoomStepRequested, &renderer, &RenderController::zoomBy);
  connect(m_topBar->zoomInButton(), &QAbstractButton::clicked, &renderer,
          [&renderer] { renderer.zoomBy(1); });
  connect(m_topBar->zoomOutButton(), &QAbstractButton::clicked, &renderer,
          [&renderer] { renderer.zoomBy(-1); });
  connect(m_topBar->zoomValueButton(), &QAbstractButton::clicked, &renderer,
          &RenderController::fitToWidth);
  connect(m_chrome, &WorkspaceChrome::panelChanged, m_workspace, &Workspace::layOut);
  connect(m_chrome, &WorkspaceChrome::pageStepRequested, &linking, &PaneLinking::stepPage);
  connect(&linking, &PaneLinking::pointerOverChange, this, &MainWindow::showTip);
  for (int i = 0; i < 2; ++i) {
    // Pages moving under a still pointer would leave the tooltip on another change.
    connect(m_workspace->pane(i), &PagePane::scrolled, this, [this] { showTip(-1, {}); });
  }
  connect(m_chrome, &WorkspaceChrome::modeChosen, this, [this](int side, RevisionMode mode) {
    // A new run starts only when setMode returns true. It asks nothing and requests the same
    // scroll position, since the files stay the same and only the revision view changes.
    if (m_runner.state().setMode(side, mode)) {
      m_runner.run({.ask = false, .keepScroll = true});
    }
  });
}

// Takes the page count from the same list of tops that currentPage searches, so the number and the
// total shown for a pane come from one state of its column. A pane without pages gives an empty
// list and a total of 0.
void MainWindow::showPageLabels() {
  for (int i = 0; i < 2; ++i) {
    const PagePane *pane = m_workspace->pane(i);
    std::vector<double> tops;
    for (const QRectF &page : pane->column().pages) {
      tops.push_back(page.top());
    }
    m_chrome->setPage(i, currentPage(tops, pane->scrollY(), pane->viewport()->height()),
                      static_cast<int>(tops.size()));
  }
}

// Shows, moves or hides the tooltip for the change with id `h`. A negative id, or one that the
// drawn layout does not hold, hides it; callers pass -1 for this.
void MainWindow::showTip(int h, QPoint global) {
  const auto layout = m_workspace->renderer().layout();
  // The conditional yields a temporary list, empty without a layout, and the reference keeps it
  // alive to the end of the method. The iterator found below points into it and must not outlive
  // the call.
  const auto &hunks = layout ? layout->result.hunks : std::vector<Hunk>{};
  const auto hunk = std::find_if(hunks.begin(), hunks.end(), [h](const Hunk &x) { return x.id == h; });
  if (h < 0 || hunk == hunks.end()) {
    m_tipHunk = -1;
    m_chrome->hideTip();
    return;
  }
  const QPoint at = mapFromGlobal(global);
  // While the pointer stays on one change only the position is updated; the content is built again
  // when the id differs or after a hide has reset `m_tipHunk` to -1.
  if (h == m_tipHunk) {
    m_chrome->moveTip(at);
    return;
  }
  m_tipHunk = h;
  // The layout cannot be null here, because a change was found in its list.
  m_chrome->showTip(tipContent(*hunk, layout->sides[0].model, layout->sides[1].model), at);
}

MainWindow::~MainWindow() = default;

void MainWindow::connectDownloads() {
  auto *word = new WordDownload(*this);
  // The window owns the object from here on, while the lambdas below keep only a plain pointer to
  // it.
  word->setParent(this);
  // The menu names the files of the comparison on screen each time it opens.
  connect(m_topBar, &TopBar::downloadMenuOpening, this, [this, word] {
    const RunState &state = m_runner.state();
    if (state.hasSides()) {
      m_topBar->downloadMenu()->setFileNames(state.side(0)->file.name, state.side(1)->file.name);
      m_topBar->downloadMenu()->setWordNote(word->note());
    }
  });
  connect(m_topBar, &TopBar::downloadRequested, this, [this, word](const QString &kind) {
    // Only "docx" is told apart; another kind goes unchanged to downloadPdf, so a new menu item
    // that is not a PDF needs its own branch here.
    if (kind == u"docx") {
      word->start();
    } else {
      downloadPdf(*this, kind);
    }
  });
}

void MainWindow::busy(bool on, const QString &text) {
  m_busy->busy(on, text);
  // A toast stays readable above the veil that follows it.
  m_toast->raise();
}

void MainWindow::progress(const QString &text, std::function<void()> stop) {
  m_busy->progress(text, tx(QStringLiteral("Cancel")), std::move(stop));
  m_toast->raise();
}

void MainWindow::toast(const QString &message) { m_toast->toast(message); }

// The answer arrives through the callback, so what depends on it belongs there and not after the
// call. Drag marks are cleared first, or they would stay on the workspace beneath the dialog.
void MainWindow::ask(const AskRequest &request, std::function<void(bool)> answer) {
  m_workspace->clearDrag();
  m_dialog->ask(request.title, request.text, request.ok, request.cancel, request.pct,
                std::move(answer));
  m_toast->raise();
}

void MainWindow::showLanding() {
  m_workspace->clearDrag();
  m_workspace->hide();
  m_landing->show();
  m_topBar->setWorkspaceItemsShown(false);
  m_runner.state().pendingFromSides(); // the zones repaint and the compare button follows
}

void MainWindow::showWorkspace() {
  m_landing->hide();
  m_workspace->show();
  m_topBar->setWorkspaceItemsShown(true);
}

// Needs both sides and a result in the runner's state, since all three are dereferenced without a
// check.
void MainWindow::showComparison(bool keepScroll) {
  showWorkspace();
  // The veil stays until both sides' first pages are on screen.
  busy(true);
  const RunState &state = m_runner.state();
  // Comes after the veil is raised: if the renderer reported its first pages or a failure during
  // this call, raising the veil later would cover the window with nothing left to lower it.
  m_workspace->renderer().render({*state.side(0), *state.side(1)}, *state.result(), keepScroll);
  emit comparisonShown(keepScroll);
}

void MainWindow::openFiles(const FileRef &left, const FileRef &right) {
  // No zone is named, so the files take the same path as a drop on the landing outside its zones.
  m_intake.drop({left, right}, std::nullopt);
}

// Follows a comparison through its stages: the intake's wait, the run, the render pass, the
// gliding of the panes and the page images. Work added to that chain needs a term here, or the
// window counts as settled too early.
bool MainWindow::isSettled() const {
  return !m_intake.startIsPending() && !m_runner.isBusy() && !m_workspace->renderer().isBusy() &&
         !m_workspace->linking().busy() &&
         m_workspace->pageImages().idle();
}

void MainWindow::goHome() {
  // Without a first side there is no comparison to leave, and the call does nothing.
  if (m_runner.state().side(0)) {
    showLanding();
  }
}

// Asks for a drawn layout as well as a result, because backToComparison shows the workspace again
// without rendering.
bool MainWindow::comparisonLeft() const {
  const auto layout = m_workspace->renderer().layout();
  return layout && m_runner.state().hasSides() && m_runner.state().result();
}

void MainWindow::backToComparison() {
  if (!comparisonLeft()) {
    return;
  }
  // A start still waiting from files dropped on the landing would otherwise run and replace the
  // comparison just returned to. The pending files are then reset, which undoes changes made in
  // the zones.
  m_intake.cancelStart();
  m_runner.state().pendingFromSides();
  showWorkspace();
}

void MainWindow::compareFromLanding() {
  const RunState &state = m_runner.state();
  const FileSlots &pending = state.pending();
  if (!pending[0] || !pending[1]) {
    return;
  }
  // Compares paths slot by slot. After comparing a.docx with b.docx, zones holding b.docx and
  // a.docx do not match, and the swapped pair is run as a new comparison.
  const auto same = [&state](int i) {
    return state.side(i) && state.pendingFile(i)->path == state.side(i)->file.path;
  };
  if (comparisonLeft() && same(0) && same(1)) {
    backToComparison();
    return;
  }
  // The button replaces the intake's delayed start; left waiting, that one would start a second
  // run.
  m_intake.cancelStart();
  m_runner.start(*pending[0], *pending[1]);
}

void MainWindow::updateCompareButton() {
  m_landing->setCompareShown(m_runner.state().pendingFile(0) && m_runner.state().pendingFile(1));
}

void MainWindow::failure(const FailureText &shown) {
  toast(shown.withFileName);
  // An empty file name means the failure is not tied to one file, and with the landing hidden
  // there is no zone to clear; in both cases the toast is enough.
  if (!m_landing->isVisible() || shown.file.isEmpty()) {
    return;
  }
  // The zone does not keep a file that could not be read.
  RunState &state = m_runner.state();
  for (int i = 0; i < 2; ++i) {
    if (state.pendingFile(i) && state.pendingFile(i)->name == shown.file) {
      state.setPendingFile(i, std::nullopt);
    }
  }
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
  // An open dialog keeps Escape from changing the screen beneath it. When one of these conditions
  // fails, the key goes on to the base class.
  if (event->key() == Qt::Key_Escape && m_landing->isVisible() && !m_dialog->isShowing() &&
      comparisonLeft()) {
    backToComparison();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool MainWindow::workspaceShowing() const { return m_workspace->isVisible(); }

void MainWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  m_toast->raise();
}

// Drags that no screen took: over the top bar, the veils, and the whole workspace.
void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  const int count = dragCount(event->mimeData());
  // Ignoring the enter event makes Qt withhold the move and drop events of this drag, so files
  // that cannot be taken are refused here once.
  if (count == 0 || (workspaceShowing() && m_dialog->isShowing())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (workspaceShowing()) {
    // The event's position is in window coordinates and the workspace lies below the top bar: if
    // it begins 60 pixels down, y 100 in the window is y 40 in the workspace.
    m_workspace->showDrag(count, m_workspace->mapFrom(this, event->position().toPoint()));
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event) {
  if (workspaceShowing()) {
    // Checked again although the enter event was accepted, because a dialog can open while the
    // drag is already over the window.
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
  // Done before the checks because Qt sends no leave event after a drop; a refused drop would
  // otherwise leave its marks on the workspace.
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

// One file replaces the side it was dropped on, two ask before closing the open comparison, and
// three or more change nothing.
void MainWindow::dropOnWorkspace(const QList<FileRef> &files, int side) {
  if (files.size() > 2) {
    toast(tx(QStringLiteral("You can compare only two files at a time: drag one or two.")));
    return;
  }
  if (files.size() == 1) {
    m_runner.replaceSide(side, files.front());
    return;
  }
  // Copied, and captured by value below, because the answer may come after the caller's list is
  // gone.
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
    // Both names must pass before anything changes, so one unsuitable file leaves the open
    // comparison and the pending files as they were.
    if (!acceptName(a.name) || !acceptName(b.name)) {
      toast(tx(QStringLiteral("Use .docx or .pdf files.")));
      return;
    }
    // The waiting start is cancelled and the state set before the run begins, so no earlier pair
    // can start over this one and the zones already hold the new files.
    m_intake.cancelStart();
    m_runner.state().setPending({a, b});
    m_runner.state().setManualOrder(false);
    m_runner.start(a, b);
  });
}

} // namespace tessaro
