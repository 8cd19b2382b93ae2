// Pictures of what lies behind an overlay: the window's content, blurred, for veils and the
// drag overlays; and the soft shadow under floating surfaces.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;
class QWidget;

namespace tessaro {

// `area` of `root` as drawn now, blurred by about `radius` logical pixels.
QImage blurredBackdrop(QWidget *root, const QRect &area, int radius);

// A box blur of three passes per axis, which comes close to a Gaussian blur.
void boxBlur(QImage &image, int radius);

// Two layers of shadow under a rounded surface, deeper in the dark theme.
void paintSoftShadow(QPainter &painter, const QRectF &surface, double radius, bool dark);

} // namespace tessaro
