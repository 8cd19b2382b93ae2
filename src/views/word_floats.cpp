/*
 * Turns an object's anchor into a position on the page, and wrapped objects into the stretches of
 * a line still open to text. anchorPlace picks a reference range for each axis and sets the object
 * in it; obstacleOf grows the resulting box by the anchor's distances. freeSpans sweeps a line's
 * width past these obstacles, and belowObstacles gives the next height to try when no room is
 * left. Nothing is kept between calls, so frame, obstacles and line bounds must share one
 * coordinate system.
 */
#include "views/word_floats.h"

#include "views/page_plan.h"
#include "views/word_page.h"

#include <algorithm>
#include <limits>

namespace tessaro {
namespace {

constexpr double FAR = std::numeric_limits<double>::infinity();

struct Range {
  double start = 0, end = 0;
};

Range horizontalRef(AnchorFrom from, const AnchorFrame &f) {
  switch (from) {
  case AnchorFrom::Page:
    return {f.page.left(), f.page.right()};
  case AnchorFrom::Margin:
    return {f.margin.left(), f.margin.right()};
  case AnchorFrom::LeftMargin:
  case AnchorFrom::InsideMargin:
    return {f.page.left(), f.margin.left()};
  case AnchorFrom::RightMargin:
  case AnchorFrom::OutsideMargin:
    return {f.margin.right(), f.page.right()};
  case AnchorFrom::Column:
  case AnchorFrom::Character:
  case AnchorFrom::Paragraph:
  case AnchorFrom::Line:
  case AnchorFrom::TopMargin:
  case AnchorFrom::BottomMargin:
    break;
  }
  // References that only make sense vertically fall back to the column, as do Character ones.
  return {f.columnLeft, f.columnRight};
}

Range verticalRef(AnchorFrom from, const AnchorFrame &f) {
  switch (from) {
  case AnchorFrom::Page:
    return {f.page.top(), f.page.bottom()};
  case AnchorFrom::Margin:
    return {f.margin.top(), f.margin.bottom()};
  case AnchorFrom::TopMargin:
  case AnchorFrom::InsideMargin:
    return {f.page.top(), f.margin.top()};
  case AnchorFrom::BottomMargin:
  case AnchorFrom::OutsideMargin:
    return {f.margin.bottom(), f.page.bottom()};
  case AnchorFrom::Paragraph:
  case AnchorFrom::Line:
  case AnchorFrom::Column:
  case AnchorFrom::Character:
  case AnchorFrom::LeftMargin:
  case AnchorFrom::RightMargin:
    break;
  }
  // An empty range: a share of it adds nothing, and alignment works from this single height.
  return {f.paraTop, f.paraTop};
}

// `before` and `after`: the room an aligned object keeps from the reference's edges.
double along(const std::optional<AnchorPosition> &pos, Range ref, double size, double before,
             double after) {
  if (!pos) {
    return ref.start;
  }
  // An alignment wins over a share, and a share over a plain offset.
  if (pos->align) {
    switch (*pos->align) {
    case AnchorAlign::Start:
      return ref.start + before * PX;
    case AnchorAlign::Center:
      // Centring ignores the distances: size 100 in 100 to 500 starts at 250.
      return (ref.start + ref.end - size) / 2;
    case AnchorAlign::End:
      return ref.end - size - after * PX;
    }
  }
  if (pos->share) {
    return ref.start + *pos->share * (ref.end - ref.start);
  }
  return ref.start + pos->off * PX;
}

} // namespace

QPointF anchorPlace(const PictureAnchor &a, QSizeF size, const AnchorFrame &f, bool box) {
  const Range h = horizontalRef(a.h ? a.h->from : AnchorFrom::Column, f);
  const Range v = verticalRef(a.v ? a.v->from : AnchorFrom::Paragraph, f);
  // Zero drops the distances from a picture's position; obstacleOf still applies them to the room
  // around it.
  const double keep = box ? 1 : 0;
  return {along(a.h, h, size.width(), keep * a.distL, keep * a.distR),
          along(a.v, v, size.height(), keep * a.distT, keep * a.distB)};
}

std::optional<Obstacle> obstacleOf(const PictureAnchor &a, const QRectF &box) {
  if (a.wrap == WrapKind::None) {
    return std::nullopt;
  }
  // Text beside an object keeps its side distances, text above and below its top and bottom ones.
  const QRectF rect = box.adjusted(-a.distL * PX, -a.distT * PX, a.distR * PX, a.distB * PX);
  return Obstacle{rect, a.wrap, a.side};
}

std::vector<Obstacle> obstaclesOf(const std::vector<FloatingPicture> &floating,
                                  const AnchorFrame &frame) {
  std::vector<Obstacle> out;
  for (const FloatingPicture &f : floating) {
    const QSizeF size = f.pic.rect.size();
    if (const std::optional<Obstacle> o =
            obstacleOf(f.anchor, QRectF(anchorPlace(f.anchor, size, frame, f.frame != nullptr), size))) {
      out.push_back(*o);
    }
  }
  return out;
}

std::vector<Span> freeSpans(const std::vector<Obstacle> &obstacles, double y0, double y1,
                            double left, double right, double least) {
  std::vector<Span> blocked;
  for (const Obstacle &o : obstacles) {
    const QRectF &r = o.rect;
    // Touching edges do not count as overlap, so a line starting exactly at an obstacle's bottom
    // is clear of it.
    if (r.top() >= y1 || r.bottom() <= y0 || r.left() >= right || r.right() <= left) {
      continue;
    }
    if (o.wrap == WrapKind::TopAndBottom) {
      // One such object takes the whole line, even if it covers only part of the width.
      return {};
    }
    switch (o.side) {
    case WrapSide::Both:
      blocked.push_back({r.left(), r.right()});
      break;
    case WrapSide::Left: // text on its left only
      blocked.push_back({r.left(), FAR});
      break;
    case WrapSide::Right:
      blocked.push_back({-FAR, r.right()});
      break;
    case WrapSide::Largest:
      // The wider side stays open, and a tie goes to the left. On a line from 0 to 600, an object
      // from 200 to 300 leaves the right side.
      if (r.left() - left >= right - r.right()) {
        blocked.push_back({r.left(), FAR});
      } else {
        blocked.push_back({-FAR, r.right()});
      }
      break;
    }
  }
  // The sweep below needs the blocked stretches ordered by their left ends.
  std::sort(blocked.begin(), blocked.end(), [](const Span &a, const Span &b) { return a.x0 < b.x0; });
  std::vector<Span> out;
  double x = left;
  const auto keep = [&](double to) {
    if (std::min(to, right) - x >= least) {
      out.push_back({x, std::min(to, right)});
    }
  };
  for (const Span &b : blocked) {
    if (b.x0 > x) {
      keep(b.x0);
    }
    // The maximum stops a short stretch inside a longer one from moving x back. Blocks 100 to 200
    // and 150 to 300 on a line from 0 to 600 leave 0 to 100 and 300 to 600. After a FAR end x is
    // infinite, so nothing more is kept.
    x = std::max(x, b.x1);
  }
  keep(right);
  return out;
}

std::optional<double> belowObstacles(const std::vector<Obstacle> &obstacles, double y0, double y1,
                                     double left, double right) {
  std::optional<double> out;
  for (const Obstacle &o : obstacles) {
    const QRectF &r = o.rect;
    if (r.top() < y1 && r.bottom() > y0 && r.left() < right && r.right() > left) {
      // This bottom lies below y0, so each retry moves down. With bottoms at 80 and 120 the answer
      // is 80, where the other obstacle may still leave room beside it.
      out = out ? std::min(*out, r.bottom()) : r.bottom();
    }
  }
  return out;
}

} // namespace tessaro
