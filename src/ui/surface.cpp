/*
 * Fills a widget with one theme colour and lays 1 px lines over the chosen edges, looking the
 * colours up at each paint so that a theme change needs only a repaint.
 */
#include "ui/surface.h"

#include <QPainter>

namespace tessaro {

Surface::Surface(Token background, Qt::Edges lines, QWidget *parent)
    : QWidget(parent), m_background(background), m_lines(lines) {
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Surface::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), tok(m_background));
  const QColor line = tok(Token::Line);
  const QRect r = rect();
  if (m_lines & Qt::TopEdge) {
    p.fillRect(QRect(0, 0, r.width(), 1), line);
  }
  if (m_lines & Qt::BottomEdge) {
    // The last row is the height less one: 55 for a height of 56.
    p.fillRect(QRect(0, r.height() - 1, r.width(), 1), line);
  }
  if (m_lines & Qt::LeftEdge) {
    p.fillRect(QRect(0, 0, 1, r.height()), line);
  }
  if (m_lines & Qt::RightEdge) {
    p.fillRect(QRect(r.width() - 1, 0, 1, r.height()), line);
  }
}

} // namespace tessaro
