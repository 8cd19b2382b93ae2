/*
 * Covers the parent window with a blurred picture of its content and a fill of VEIL_COLOR. cover()
 * sizes the veil, takes the picture and shows it; while it is visible, a resize or a theme change
 * takes a new one, and painting just draws the stored image.
 */
#include "ui/veil.h"

#include "ui/backdrop.h"
#include "ui/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tessaro {

Veil::Veil(QWidget *window) : QWidget(window) {
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::StrongFocus);
  hide();
  window->installEventFilter(this);
  connect(&theme(), &Theme::changed, this, [this] {
    if (isVisible()) {
      takeBackdrop();
    }
  });
}

void Veil::cover() {
  setGeometry(parentWidget()->rect());
  // A veil already showing keeps its picture here; if the geometry above changed its size,
  // resizeEvent() has seen to a new one.
  if (!isVisible()) {
    takeBackdrop();
  }
  show();
  raise();
}

void Veil::takeBackdrop() {
  // While grabbing, this veil paints nothing, so the picture shows only what lies behind it.
  m_grabbing = true;
  m_backdrop = blurredBackdrop(parentWidget(), parentWidget()->rect(), VEIL_BLUR);
  m_grabbing = false;
  update();
}

bool Veil::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void Veil::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A hidden veil needs no picture yet, since cover() takes one before showing it.
  if (isVisible()) {
    takeBackdrop();
  }
}

void Veil::paintEvent(QPaintEvent *) {
  if (m_grabbing) {
    return;
  }
  QPainter p(this);
  if (!m_backdrop.isNull()) {
    p.drawImage(rect(), m_backdrop);
  }
  p.fillRect(rect(), VEIL_COLOR);
}

void Veil::mousePressEvent(QMouseEvent *event) {
  setFocus(Qt::MouseFocusReason);
  event->accept();
}
void Veil::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void Veil::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void Veil::wheelEvent(QWheelEvent *event) { event->accept(); }

} // namespace tessaro
