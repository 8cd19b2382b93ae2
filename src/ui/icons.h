// Interface icons as small vector drawings in the current colour, the product mark, the
// application icon and the file glyph of the drop zones.
#pragma once

#include "core/records.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessaro {

enum class Icon {
  Moon,
  Plus,
  Swap,
  Lock,
  Logo,
  ChevronUp,
  ChevronDown,
  ChevronLeft,
  ChevronRight,
  Minus,
  Panel,
  Download,
  Pen,
  Sync,
};

// Draws `icon` into `box` in `color`.
void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &color);

// The application icon, a square of `px` pixels.
QImage appIconImage(int px);

// The 46 × 56 file glyph with its top-left corner at (0, 0) of the painter; a kind adds its badge,
// no kind the faint text lines.
inline constexpr double GLYPH_W = 46;
inline constexpr double GLYPH_H = 56;
void paintFileGlyph(QPainter &painter, std::optional<DocKind> kind);

} // namespace tessaro
