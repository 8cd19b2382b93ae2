// Floating objects on a Word page: where their anchor puts them, and the room they leave the
// lines of text beside them.
#pragma once

#include "word/float_anchor.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace tessaro {

struct FloatingPicture;

// What an anchor can be measured from, all in one coordinate system: the page, its text area,
// the column and the top of the paragraph that holds the anchor.
struct AnchorFrame {
  QRectF page;
  QRectF margin;
  double columnLeft = 0, columnRight = 0;
  double paraTop = 0;
};

// The top left corner of an object of `size` px. A text box (`box`) aligned to an edge keeps its
// distance from it, as LibreOffice sets text boxes; a picture stands on the edge.
QPointF anchorPlace(const PictureAnchor &a, QSizeF size, const AnchorFrame &f, bool box);

// A wrapped object as the lines see it: its box grown by the distances kept around it.
struct Obstacle {
  QRectF rect;
  WrapKind wrap = WrapKind::Square;
  WrapSide side = WrapSide::Both;
};

// The obstacle of an object standing at `box`; none for objects text ignores.
std::optional<Obstacle> obstacleOf(const PictureAnchor &a, const QRectF &box);

struct Span {
  double x0 = 0, x1 = 0;
};

// The stretches of [left, right] that a line between y0 and y1 may take beside the obstacles,
// left to right, each at least `least` wide.
std::vector<Span> freeSpans(const std::vector<Obstacle> &obstacles, double y0, double y1,
                            double left, double right, double least);

// The obstacles of the wrapped ones among `floating`, anchored in a paragraph that stands as
// `frame` says.
std::vector<Obstacle> obstaclesOf(const std::vector<FloatingPicture> &floating,
                                  const AnchorFrame &frame);

// Where a line that finds no room between y0 and y1 may try again: the highest bottom among the
// obstacles in its way; none when nothing is in its way.
std::optional<double> belowObstacles(const std::vector<Obstacle> &obstacles, double y0, double y1,
                                     double left, double right);

} // namespace tessaro
