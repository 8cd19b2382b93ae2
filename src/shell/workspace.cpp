/*
 * Builds and places the two-pane comparison area: a page pane under a head on either side of the
 * gutter, and a panel at the right. No Qt layout is used: layOut() computes the rectangles by
 * hand, on a resize, when the panel's width rule is set or when a caller asks. Both panes are
 * handed the same page images, and the renderer and the linking share the panes and the view
 * state. During a drag, dropSide() picks the pane that showDrag() marks.
 */
#include "shell/workspace.h"

#include "nav/page_pane.h"
#include "nav/pane_linking.h"
#include "ui/buttons.h"
#include "ui/surface.h"

namespace tessaro {

// Fields are built in the order the header declares them, whatever this list says: the view state
// and images come before the panes, the panes before the renderer, and the linking last, because
// each takes earlier ones.
Workspace::Workspace(QWidget *parent)
    : QWidget(parent), m_heads{new Surface(Token::Chrome, Qt::BottomEdge, this),
                               new Surface(Token::Chrome, Qt::BottomEdge, this)},
      m_bodies{new PagePane(m_images, this), new PagePane(m_images, this)},
      m_renderer({m_bodies[0], m_bodies[1]}, m_images, m_state),
      m_gutter(new Surface(Token::Chrome, Qt::LeftEdge | Qt::RightEdge, this)),
      m_gutterHead(new Surface(Token::Chrome, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge, this)),
      m_panel(new Surface(Token::Chrome, Qt::LeftEdge, this)),
      m_invert(new IconButton(Icon::Swap, QStringLiteral("Inverti i documenti"), m_gutterHead,
                              GUTTER_BUTTON, 16)),
      m_overlay(new DragOverlay(this)),
      m_linking(new PaneLinking(m_state, {m_bodies[0], m_bodies[1]}, m_renderer, m_gutter, this)) {
  setObjectName(QStringLiteral("ws"));
  m_invert->setObjectName(QStringLiteral("invertBtn"));
  for (int i = 0; i < 2; ++i) {
    m_heads[static_cast<size_t>(i)]->setObjectName(QStringLiteral("pane-head"));
  }
  const auto restyle = [this] {
    for (PagePane *pane : m_bodies) {
      pane->setPageStyle(PageStyle::screen(theme().isDark()));
    }
  };
  // The connection below only covers later theme changes, so the first style is set here.
  restyle();
  connect(&theme(), &Theme::changed, this, restyle);
  m_gutter->setObjectName(QStringLiteral("gutter"));
  m_panel->setObjectName(QStringLiteral("panel"));
}

Workspace::~Workspace() {
  // The linking watches the panes and draws into the gutter: it goes first.
  delete m_linking;
  // The panes listen to the page images, which go before the child widgets would.
  for (PagePane *pane : m_bodies) {
    delete pane;
  }
}

QWidget *Workspace::paneBody(int side) const { return pane(side); }
QWidget *Workspace::gutter() const { return m_gutter; }
QWidget *Workspace::gutterHead() const { return m_gutterHead; }
QWidget *Workspace::panel() const { return m_panel; }

void Workspace::setPanelColumn(std::function<int(int)> column) {
  m_panelColumn = std::move(column);
  layOut();
}

void Workspace::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layOut();
}

void Workspace::layOut() {
  const bool narrow = window()->width() <= NARROW_WIDTH;
  const int gutter = narrow ? GUTTER_NARROW : GUTTER_WIDE;
  // In a narrow window the panel starts hidden; it opens on request.
  const int panel = m_panelColumn ? m_panelColumn(window()->width()) : (narrow ? 0 : PANEL_WIDE);
  // At 1440 px wide with the default panel, 1440 - 64 - 360 leaves 1016, so 508 per pane. An odd
  // pixel goes to the right pane, and too little room gives zero widths instead of negative ones.
  const int free = std::max(0, width() - gutter - panel);
  const int left = free / 2;
  const int right = free - left;
  const int h = height();
  const std::array<int, 2> x{0, left + gutter};
  const std::array<int, 2> w{left, right};
  for (size_t i = 0; i < 2; ++i) {
    m_heads[i]->setGeometry(x[i], 0, w[i], PANE_HEAD);
    m_bodies[i]->setGeometry(x[i], PANE_HEAD, w[i], std::max(0, h - PANE_HEAD));
  }
  m_gutterHead->setGeometry(left, 0, gutter, PANE_HEAD);
  m_gutter->setGeometry(left, PANE_HEAD, gutter, std::max(0, h - PANE_HEAD));
  // The gutter head's buttons (invert, then sync) side by side in its middle.
  const auto buttons =
      m_gutterHead->findChildren<IconButton *>(QString(), Qt::FindDirectChildrenOnly);
  const int buttonW = narrow ? GUTTER_BUTTON_NARROW : GUTTER_BUTTON;
  const int gap = narrow ? 0 : 2;
  // The last button needs no gap after it, so one gap is added back: two wide buttons give (64 - 2
  // * 30 + 2) / 2 = 3, which puts them at 3 and 33 and leaves 3 px at the end.
  int bx = (gutter - static_cast<int>(buttons.size()) * (buttonW + gap) + gap) / 2;
  for (IconButton *button : buttons) {
    button->setFixedSize(buttonW, GUTTER_BUTTON);
    button->move(bx, (PANE_HEAD - GUTTER_BUTTON) / 2);
    bx += buttonW + gap;
  }
  m_panel->setGeometry(left + gutter + right, 0, panel, h);
  m_panel->setVisible(panel > 0);
  if (m_overlay->isVisible()) {
    m_overlay->setGeometry(rect());
  }
  // Comes last, when the panes already have their new geometry.
  m_renderer.windowResized();
}

QRect Workspace::paneRect(int side) const {
  const QWidget *head = m_heads[static_cast<size_t>(side)];
  return QRect(head->x(), 0, head->width(), height());
}

int Workspace::dropSide(const QPoint &pos) const {
  for (int i = 0; i < 2; ++i) {
    if (paneRect(i).contains(pos)) {
      return i;
    }
  }
  // Decides for points over the gutter or the panel: with the gutter at 508 and 64 wide the middle
  // is 540, so x 539 means left and 540 right. The panel lies beyond it and counts as right.
  const int middle = m_gutter->x() + m_gutter->width() / 2;
  return pos.x() < middle ? 0 : 1;
}

void Workspace::showDrag(int count, const QPoint &pos) {
  if (count > 2) {
    m_overlay->showMark(DropMark::Many);
  } else if (count == 2) {
    m_overlay->showMark(DropMark::Two);
  } else if (count == 1) {
    const QRect pane = paneRect(dropSide(pos));
    m_overlay->showMark(DropMark::Pane, pane.adjusted(0, PANE_HEAD, 0, 0));
  } else {
    m_overlay->clear();
  }
}

} // namespace tessaro
