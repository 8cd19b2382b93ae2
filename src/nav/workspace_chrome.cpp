/*
 * Builds the controls around the two panes inside the host areas, feeds them the result of a
 * render pass and passes on what the user does with them. Choices in the heads and the panel and
 * most keys leave as signals of WorkspaceChrome; the sync key instead changes the ViewState
 * directly through `setSync`. Both head areas and the panel area must exist at construction, while
 * the gutter head, the panel button and the meter may be null. The state is kept by reference and
 * must outlive this object.
 */
#include "nav/workspace_chrome.h"

#include "nav/change_panel.h"
#include "nav/change_tooltip.h"
#include "nav/keys.h"
#include "nav/meter.h"
#include "nav/pane_head.h"
#include "nav/panel_toggle.h"
#include "nav/toolbar.h"
#include "nav/view_state.h"
#include "ui/buttons.h"
#include "ui/revisions_hint.h"

#include <QVBoxLayout>

namespace tessaro {
namespace {

// Puts `child` over the whole of `host`.
void fill(QWidget *host, QWidget *child) {
  // The layout installs itself on `host`, and addWidget makes `host` the parent of `child`: this
  // is how the heads and the panel, created without a parent, get their owner.
  auto *column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(child);
}

// The controls within `area` that the Tab key reaches, in their present order.
std::vector<QWidget *> tabStops(QWidget *area) {
  std::vector<QWidget *> stops;
  if (area->focusPolicy() & Qt::TabFocus) {
    stops.push_back(area);
  }
  // Qt's focus chain is a ring through the whole window, so the walk ends on coming back to `area`
  // and has to filter out widgets that lie outside it.
  for (QWidget *w = area->nextInFocusChain(); w != area; w = w->nextInFocusChain()) {
    if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) {
      stops.push_back(w);
    }
  }
  return stops;
}

} // namespace

WorkspaceChrome::WorkspaceChrome(ViewState &state, QSettings &store, const ChromeHosts &hosts,
                                 QObject *parent)
    : QObject(parent), m_state(state), m_panel(new ChangePanel(state)),
      m_sync(hosts.gutterHead ? makeSyncButton(state, hosts.toast, hosts.gutterHead) : nullptr),
      m_hint(new RevisionsHint(hosts.window, store)), m_tip(new ChangeTip(hosts.window)),
      m_keys(new WorkspaceKeys(hosts.window, hosts.workspaceShown, hosts.dialogOpen, this)),
      m_meter(hosts.meter), m_toast(hosts.toast) {
  for (int i = 0; i < 2; ++i) {
    auto *head = new PaneHead(i);
    m_heads[static_cast<size_t>(i)] = head;
    fill(hosts.heads[static_cast<size_t>(i)], head);
    // `i` is captured by value: a signal from the second head still arrives as side 1 long after
    // the loop has ended.
    connect(head, &PaneHead::modeChosen, this,
            [this, i](RevisionMode mode) { emit modeChosen(i, mode); });
    connect(head, &PaneHead::pageStepRequested, this,
            [this, i](int d) { emit pageStepRequested(i, d); });
  }
  fill(hosts.panel, m_panel);
  if (hosts.panelButton) {
    m_panelSwitch = new PanelSwitch(hosts.window, hosts.panelButton, this);
    connect(m_panelSwitch, &PanelSwitch::changed, this, &WorkspaceChrome::panelChanged);
  }
  connect(m_panel, &ChangePanel::goToRequested, this, &WorkspaceChrome::goToRequested);
  connect(m_keys, &WorkspaceKeys::next, this, [this] { emit stepRequested(1); });
  connect(m_keys, &WorkspaceKeys::previous, this, [this] { emit stepRequested(-1); });
  connect(m_keys, &WorkspaceKeys::zoomStep, this, &WorkspaceChrome::zoomStepRequested);
  // The state is read when the key is pressed, so the toggle is right after a switch by the button
  // too.
  connect(m_keys, &WorkspaceKeys::toggleSync, this,
          [this] { setSync(m_state, !m_state.sync(), m_toast); });
}

WorkspaceChrome::~WorkspaceChrome() = default;

void WorkspaceChrome::orderFocus(QWidget *before, const std::array<QWidget *, 2> &panes,
                                 QWidget *gutterHead) {
  // All stops are collected before the first setTabOrder call, because that call rearranges the
  // chain `tabStops` walks. Null areas are left out.
  std::vector<QWidget *> order;
  for (QWidget *area :
       {static_cast<QWidget *>(m_heads[0]), panes[0], gutterHead,
        static_cast<QWidget *>(m_heads[1]), panes[1], static_cast<QWidget *>(m_panel)}) {
    if (area) {
      const std::vector<QWidget *> stops = tabStops(area);
      order.insert(order.end(), stops.begin(), stops.end());
    }
  }
  // Links the stops pairwise: for a, b, c the calls are (before, a), (a, b), (b, c).
  QWidget *previous = before;
  for (QWidget *w : order) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void WorkspaceChrome::render(const std::array<Side, 2> &sides, const ComparisonResult &result,
                             const HunkPages &pages) {
  for (size_t i = 0; i < 2; ++i) {
    // Each head gets its own side first and the other second: head 1 gets sides[1], then sides[0].
    m_heads[i]->setFacts(headFacts(sides[i], sides[1 - i]));
  }
  if (m_meter) {
    m_meter->setSimilarity(result.sim);
  }
  m_panel->renderPanel(result, sides[0].model, sides[1].model, pages);
}

void WorkspaceChrome::showRevisionsHint() {
  // The left pane's selector when both sides have one.
  QWidget *anchor = m_heads[0]->selector();
  if (!anchor) {
    anchor = m_heads[1]->selector();
  }
  m_hint->showHint(anchor);
}

void WorkspaceChrome::setPage(int side, int page, int total) {
  m_heads[static_cast<size_t>(side)]->setPage(page, total);
}

void WorkspaceChrome::showTip(const TipContent &content, QPoint pointer) {
  m_tip->showTip(content, pointer);
  // Above the workspace, below the revisions hint.
  if (m_hint->isOpen()) {
    m_hint->raise();
  }
}

void WorkspaceChrome::moveTip(QPoint pointer) { m_tip->moveTip(pointer); }

void WorkspaceChrome::hideTip() { m_tip->hideTip(); }

} // namespace tessaro
