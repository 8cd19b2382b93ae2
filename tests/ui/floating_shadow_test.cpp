/*
 * Checks that the cached shadow picture equals, pixel for pixel, the shadow painted layer by
 * layer. One test compares the picture function in both themes at two pixel ratios. The other
 * renders the widget after changes of size and theme, where a stale cache would show the earlier
 * shadow.
 */
#include "ui/backdrop.h"
#include "ui/floating_shadow.h"
#include "ui/theme.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr int RADIUS = 12;
constexpr int MARGIN = 40;

// The shadow as drawn straight onto the surface, layer by layer, before it was cached.
QImage drawnDirectly(QSize size, qreal dpr, bool dark) {
  // The image has size times dpr pixels, 600 by 280 for 300 by 140 at 2, while the painter keeps
  // working in unscaled units.
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The size includes the margin on each side, so 300 by 140 leaves a surface of 220 by 60.
  paintSoftShadow(p, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN),
                  RADIUS, dark);
  return image;
}

QImage paintedByWidget(FloatingShadow &shadow, qreal dpr) {
  QImage image(shadow.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  // DrawChildren without the window background flag keeps the widget's background out of the
  // transparent image.
  shadow.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(FloatingShadowTest, TheCachedPictureMatchesTheLayeredDrawing) {
  for (const bool dark : {false, true}) {
    for (const qreal dpr : {1.0, 2.0}) {
      const QSize size(300, 140);
      // Image equality needs equal formats, hence the conversion to the one used by the direct
      // drawing.
      const QImage cached =
          floatingShadowPicture(size, dpr, RADIUS, dark).toImage().convertToFormat(
              QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(cached, drawnDirectly(size, dpr, dark)) << "dark " << dark << " dpr " << dpr;
    }
  }
}

TEST(FloatingShadowTest, TheWidgetRedrawsItsPictureWhenSizeOrThemeChange) {
  // The theme is shared by the whole program, so its mark is kept and put back at the end.
  const QString mark = theme().mark();
  QWidget window;
  window.resize(800, 600);
  QWidget surface(&window);
  FloatingShadow shadow(&window, RADIUS);

  theme().setMark(QStringLiteral("light"));
  shadow.follow(QRect(100, 100, 220, 60), &surface);
  EXPECT_EQ(paintedByWidget(shadow, 1), drawnDirectly(shadow.size(), 1, false));
  EXPECT_EQ(paintedByWidget(shadow, 1), drawnDirectly(shadow.size(), 1, false)); // from the cache

  shadow.follow(QRect(100, 100, 260, 90), &surface);
  EXPECT_EQ(paintedByWidget(shadow, 1), drawnDirectly(shadow.size(), 1, false));

  theme().setMark(QStringLiteral("dark"));
  EXPECT_EQ(paintedByWidget(shadow, 1), drawnDirectly(shadow.size(), 1, true));
  theme().setMark(mark);
}

} // namespace
} // namespace tessaro
