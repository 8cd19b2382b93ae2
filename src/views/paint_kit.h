// The small drawing helpers that the page painter and the printed sheets share, so that a badge,
// a caption or a tint is drawn alike on the screen and on paper.
#pragma once

#include <QColor>
#include <QFont>

namespace tessaro {

struct PageStyle; // views/page_painter.h

// `c` at opacity `alpha`, held to 0 .. 1.
QColor withAlpha(QColor c, double alpha);
// The colour of side 0 (the original's) or side 1 (the new version's) in `style`.
QColor sideColor(const PageStyle &style, int side);
// The interface typeface for text drawn on pages (badges, tags, captions, headers): Instrument
// Sans, else Liberation Sans or DejaVu Sans, at `px` pixels rounded to the nearest whole one.
QFont pageLabelFont(double px, int weight = 400);

} // namespace tessaro
