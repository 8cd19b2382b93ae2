/*
 * Blurs a snapshot of a widget and paints layered shadows. blurredBackdrop() grabs the area,
 * halves it, runs boxBlur() on the small picture and scales it back up; boxBlur() alternates row
 * and column passes, each a running sum whose cost per pixel does not grow with the radius.
 * paintSoftShadow() stands apart and needs only a painter.
 */
#include "ui/backdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <vector>

namespace tessaro {
namespace {

// One pass of a running-sum box blur over rows (`horizontal`) or columns of premultiplied ARGB.
void blurPass(QImage &image, int radius, bool horizontal) {
  const int w = image.width();
  const int h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  const int window = 2 * radius + 1;
  std::vector<QRgb> line(static_cast<size_t>(length));
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> QRgb & {
      return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                        : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) {
      // The pass writes into the image it reads, so the untouched values are copied first; the
      // window would otherwise take in pixels already blurred.
      line[static_cast<size_t>(i)] = at(i);
    }
    // Beyond either end the edge pixel repeats, so borders do not fade towards transparent.
    const auto px = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
    int a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
      const QRgb c = px(i);
      a += qAlpha(c), r += qRed(c), g += qGreen(c), b += qBlue(c);
    }
    for (int i = 0; i < length; ++i) {
      at(i) = qRgba(r / window, g / window, b / window, a / window);
      // Slides the window one step. With radius 1 and values 10, 20, 30 the sums are 40, 60 and
      // 80, which gives 13, 20 and 26.
      const QRgb in = px(i + radius + 1);
      const QRgb out = px(i - radius);
      a += qAlpha(in) - qAlpha(out);
      r += qRed(in) - qRed(out);
      g += qGreen(in) - qGreen(out);
      b += qBlue(in) - qBlue(out);
    }
  }
}

} // namespace

void boxBlur(QImage &image, int radius) {
  if (radius < 1 || image.isNull()) {
    return;
  }
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // Three box passes of a third of the radius each approximate a Gaussian of that radius.
  const int r = std::max(1, radius / 2);
  // Each pass uses half the given radius, rounded down but at least 1: a radius of 9 gives 4, a
  // window of 9 pixels.
  for (int pass = 0; pass < 3; ++pass) {
    blurPass(image, r, true);
    blurPass(image, r, false);
  }
}

QImage blurredBackdrop(QWidget *root, const QRect &area, int radius) {
  if (!root || area.isEmpty()) {
    return {};
  }
  // Blurring at half resolution is four times cheaper and looks the same once smoothed.
  const QImage full = root->grab(area).toImage();
  const double dpr = full.devicePixelRatio();
  QImage small = full.scaled(full.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Logical pixels become half-size device pixels: a radius of 8 gives 4 at ratio 1 and 8 at ratio
  // 2.
  boxBlur(small, std::max(1, static_cast<int>(radius * dpr / 2)));
  QImage out = small.scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The picture is sized in device pixels; the ratio makes it draw at the logical size of the
  // area.
  out.setDevicePixelRatio(dpr);
  return out;
}

void paintSoftShadow(QPainter &painter, const QRectF &surface, double radius, bool dark) {
  painter.save();
  painter.setPen(Qt::NoPen);
  const QColor base = dark ? QColor(0, 0, 0) : QColor(0x1A, 0x22, 0x33);
  // A wide, soft layer drawn as rings of falling opacity, then a tight contact shadow.
  const int steps = 14;
  const double spread = dark ? 30 : 28;
  const double offset = dark ? 10 : 8;
  const double peak = dark ? 0.60 : 0.22;
  // Runs from the widest, faintest ring inwards. The rings overlap, so the darkness builds up
  // towards the surface: in the light theme the outermost grows by 14 px, while the innermost lies
  // slightly inside the edge.
  for (int i = steps; i >= 1; --i) {
    const double t = static_cast<double>(i) / steps;
    const double grow = spread * t / 2 - (dark ? 8 : 10) * (1 - t) * 0.3;
    QColor c = base;
    c.setAlphaF(static_cast<float>(peak / steps * (1.2 - t)));
    painter.setBrush(c);
    painter.drawRoundedRect(surface.adjusted(-grow, -grow + offset, grow, grow + offset),
                            radius + grow, radius + grow);
  }
  QColor contact = base;
  contact.setAlphaF(dark ? 0.4f : 0.08f);
  painter.setBrush(contact);
  painter.drawRoundedRect(surface.translated(0, 1).adjusted(-0.5, 0, 0.5, 1), radius, radius);
  painter.restore();
}

} // namespace tessaro
