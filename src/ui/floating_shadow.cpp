/*
 * Paints a soft shadow in a widget 40 px larger on each side than its surface; paintEvent takes
 * the margin off again to find the surface.
 */
#include "ui/floating_shadow.h"

#include "ui/backdrop.h"
#include "ui/theme.h"

#include <QPainter>

namespace tessaro {
namespace {
constexpr int MARGIN = 40; // room for the shadow's spread around the surface
}

FloatingShadow::FloatingShadow(QWidget *window, int radius) : QWidget(window), m_radius(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void FloatingShadow::follow(const QRect &surface, QWidget *above) {
  setGeometry(surface.adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN));
  show();
  // Stacking works between siblings, so `above` must share this widget's parent.
  stackUnder(above);
}

void FloatingShadow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintSoftShadow(p, QRectF(rect()).adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN), m_radius,
                  theme().isDark());
}

} // namespace tessaro
