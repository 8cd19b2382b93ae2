/*
 * Builds the colours and label font for text and marks drawn on pages; each helper works from its
 * arguments alone.
 */
#include "views/paint_kit.h"

#include "views/page_painter.h"

#include <algorithm>

namespace tessaro {

QColor withAlpha(QColor c, double alpha) {
  // Replaces the alpha that `c` came with; the two are not multiplied.
  c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

QColor sideColor(const PageStyle &style, int side) {
  return side == 0 ? style.oldColor : style.newColor;
}

QFont pageLabelFont(double px, int weight) {
  QFont f;
  f.setFamilies({QStringLiteral("Instrument Sans"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(qRound(px));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

} // namespace tessaro
