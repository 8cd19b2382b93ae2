/*
 * Paints the gutter's bands and turns pointer events into hunk ids. Each paint asks the callback
 * for fresh bands and keeps them, and hit tests use the kept ones, so the pointer answers to what
 * was last drawn.
 */
#include "nav/ribbon_view.h"

#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace tessaro {

RibbonView::RibbonView(std::function<std::vector<Band>(double)> bands, QWidget *parent)
    : QWidget(parent), m_bands(std::move(bands)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QStringLiteral("Collegamenti tra le modifiche"));
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void RibbonView::setHovering(bool on) {
  // Only the fading depends on this flag; which band is lit comes with the bands. Passing from one
  // hovered band to another therefore causes no repaint here.
  if (on != m_hovering) {
    m_hovering = on;
    update();
  }
}

void RibbonView::paintEvent(QPaintEvent *) {
  m_drawn = m_bands ? m_bands(height()) : std::vector<Band>{};
  QPainter painter(this);
  paintRibbons(painter, m_drawn, width(),
               {tok(Token::Old), tok(Token::New), tok(Token::Move), tok(Token::Focus)},
               m_hovering);
}

int RibbonView::bandAt(const QPointF &pos) const {
  // Moves are drawn last, over the others: look from the top of the pile down.
  for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
    if (bandPath(*it, width()).contains(pos)) {
      return it->h;
    }
  }
  return -1;
}

void RibbonView::mouseMoveEvent(QMouseEvent *event) {
  const int h = bandAt(event->position());
  setCursor(h >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Emitted on every move, even when the band is the same as before.
  emit bandHovered(h);
}

void RibbonView::mousePressEvent(QMouseEvent *event) {
  const int h = bandAt(event->position());
  if (h >= 0 && event->button() == Qt::LeftButton) {
    emit bandClicked(h);
  }
}

void RibbonView::leaveEvent(QEvent *) { emit bandHovered(-1); }

} // namespace tessaro
