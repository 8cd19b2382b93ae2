/*
 * Draws a pane's ticks and the box of its visible stretch, and reports the tick under the pointer.
 * The ticks are kept in a pixmap that is dropped when the ticks, the lit hunks or the theme
 * change, while scrolling only moves the box painted over it. Hover signals go out only when the
 * tick under the pointer changes.
 */
#include "nav/ruler_view.h"

#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace tessaro {
namespace {

constexpr double TICK_WIDTH = 6;
constexpr double TICK_EDGE = 2;
// Ticks this close to the pointer count as under it: a 3 px tick is hard to hit.
constexpr double TICK_SLOP = 2;

QColor tickColor(MarkClass cls) {
  switch (cls) {
  case MarkClass::Old:
    return tok(Token::Old);
  case MarkClass::New:
    return tok(Token::New);
  case MarkClass::Move:
    return tok(Token::Move);
  }
  return tok(Token::New);
}

} // namespace

RulerView::RulerView(QWidget *parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(RULER_WIDTH);
  connect(&theme(), &Theme::changed, this, &RulerView::redrawTicks);
}

void RulerView::setTicks(std::vector<Tick> ticks) {
  m_ticks = std::move(ticks);
  redrawTicks();
}

void RulerView::setViewport(double top, double height) {
  if (top != m_viewTop || height != m_viewHeight) {
    // The old rectangle must be taken before the members change: the repaint covers both places,
    // or the box would leave a trace where it stood.
    const QRectF before = viewportRect();
    m_viewTop = top;
    m_viewHeight = height;
    update(before.united(viewportRect()).toAlignedRect());
  }
}

void RulerView::setLit(int h, int partner) {
  m_lit = h;
  m_litPartner = partner;
  redrawTicks();
}

void RulerView::paintTicks(QPainter &painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const Tick &t : m_ticks) {
    // -1 stands for no lit hunk, so a negative id must never match.
    const bool lit = t.h >= 0 && (t.h == m_lit || t.h == m_litPartner);
    // On the 10 px ruler a tick spans x = 2 to 8, which leaves room for the focus outline around
    // it.
    const QRectF r(width() - TICK_EDGE - TICK_WIDTH, t.top, TICK_WIDTH, t.height);
    painter.setBrush(alpha(tickColor(t.cls), lit ? 1.0 : 0.8));
    painter.drawRoundedRect(r, 2, 2);
    if (lit) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(tok(Token::Focus), 2));
      painter.drawRoundedRect(r.adjusted(-1, -1, 1, 1), 3, 3);
      painter.setPen(Qt::NoPen);
    }
  }
}

void RulerView::paintEvent(QPaintEvent *) {
  // Thousands of ticks are drawn once per measurement or hover, not on every scroll frame.
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels, so this test catches a resize as well as a change of
  // pixel ratio: 10 by 600 at ratio 2 needs 20 by 1,200.
  if (m_ticksDrawn.isNull() || m_ticksDrawn.size() != size() * ratio) {
    m_ticksDrawn = QPixmap(size() * ratio);
    m_ticksDrawn.setDevicePixelRatio(ratio);
    m_ticksDrawn.fill(Qt::transparent);
    QPainter ticks(&m_ticksDrawn);
    paintTicks(ticks);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_ticksDrawn);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(alpha(tok(Token::Ink), 0.09));
  painter.drawRoundedRect(viewportRect(), 3, 3);
}

QRectF RulerView::viewportRect() const { return QRectF(0, m_viewTop, width(), m_viewHeight); }

void RulerView::redrawTicks() {
  m_ticksDrawn = QPixmap();
  update();
}

// Searches from the last tick drawn, so the topmost wins where ticks overlap. A tick at 100 with
// height 3 answers from 98 to 105.
int RulerView::tickAt(double y) const {
  for (auto it = m_ticks.rbegin(); it != m_ticks.rend(); ++it) {
    if (y >= it->top - TICK_SLOP && y <= it->top + it->height + TICK_SLOP) {
      return it->h;
    }
  }
  return -1;
}

void RulerView::mouseMoveEvent(QMouseEvent *event) {
  const int h = tickAt(event->position().y());
  setCursor(h >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (h != m_hovered) {
    m_hovered = h;
    emit tickHovered(h);
  }
}

void RulerView::mousePressEvent(QMouseEvent *event) {
  const int h = tickAt(event->position().y());
  if (h >= 0 && event->button() == Qt::LeftButton) {
    emit tickClicked(h);
  } else {
    // An ignored press passes on to the parent widget; this covers presses beside the ticks and
    // those of other buttons.
    event->ignore();
  }
}

void RulerView::leaveEvent(QEvent *) {
  if (m_hovered != -1) {
    // Forgetting the tick lets the pointer's return to the same one be reported again.
    m_hovered = -1;
    emit tickHovered(-1);
  }
}

} // namespace tessaro
