/*
 * Draws a soft shadow as a widget of its own, 40 px wider than the surface on each side and
 * stacked beneath it. follow() sets the place; paintEvent() copies a cached picture and redraws
 * that picture only when size, pixel ratio or darkness differ.
 */
#include "ui/floating_shadow.h"

#include "ui/backdrop.h"
#include "ui/theme.h"

#include <QPainter>

namespace tessaro {
namespace {
constexpr int MARGIN = 40; // room for the shadow's spread around the surface
}

QPixmap floatingShadowPicture(QSize size, qreal devicePixelRatio, int radius, bool dark) {
  // A 280 × 180 widget at ratio 2 gets 560 × 360 pixels; with the ratio set on the pixmap, the
  // painter below still works in logical units.
  QPixmap picture(size * devicePixelRatio);
  picture.setDevicePixelRatio(devicePixelRatio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  paintSoftShadow(p, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN),
                  radius, dark);
  return picture;
}

FloatingShadow::FloatingShadow(QWidget *window, int radius) : QWidget(window), m_radius(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void FloatingShadow::follow(const QRect &surface, QWidget *above) {
  setGeometry(surface.adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN));
  show();
  stackUnder(above);
}

void FloatingShadow::paintEvent(QPaintEvent *) {
  const Key key{size(), devicePixelRatioF(), theme().isDark()};
  if (m_picture.isNull() || key != m_key) {
    m_picture = floatingShadowPicture(key.size, key.devicePixelRatio, m_radius, key.dark);
    m_key = key;
  }
  QPainter p(this);
  p.drawPixmap(0, 0, m_picture);
}

} // namespace tessaro
