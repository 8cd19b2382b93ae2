/*
 * Turns the measured boxes of changes into shapes for the gutter and the rulers, and paints the
 * gutter's. Bands depend on the scroll offsets and have to be built again when a pane scrolls;
 * ticks depend only on the content's length and the track. Ticks and the visible stretch use the
 * same content-to-track scale, so they line up when given the same track height. Nothing is kept
 * between calls.
 */
#include "nav/ribbons.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tessaro {
namespace {

// Least height of a band's end, so that a box without height still gives a visible one.
constexpr double MIN_END = 2;
constexpr double FADED = 0.28;

BandClass bandClass(const Hunk &h) {
  switch (h.type) {
  case HunkType::Mod:
    return BandClass::Mod;
  case HunkType::Add:
    return BandClass::New;
  case HunkType::Del:
    return BandClass::Old;
  case HunkType::Move:
    return BandClass::Move;
  }
  return BandClass::Mod;
}

// Both ends must lie beyond the same edge. With a height of 600, a left end at -50 to -10 and a
// right end at 620 to 640 still cross the gutter, so that band stays.
bool offSurface(const Band &b, double height) {
  return (b.a1 < 0 && b.b1 < 0) || (b.a0 > height && b.b0 > height);
}

} // namespace

std::vector<Band> ribbonBands(const std::vector<Hunk> &hunks, const Geometry &geometry,
                              const std::array<double, 2> &off, double height, int hovered,
                              int current) {
  std::vector<Band> bands;
  const auto &left = geometry.boxes[0];
  const auto &right = geometry.boxes[1];
  for (const Hunk &h : hunks) {
    if (h.type == HunkType::Move) {
      continue;
    }
    const auto a = left.find(h.id);
    const auto b = right.find(h.id);
    if (a == left.end() || b == right.end()) {
      continue;
    }
    // The lower ends start at 0 because they depend on a0 and b0, and are filled in below. A box
    // from 100 to 100 with offset -40 gives a0 = 60 and a1 = max(60, 62) = 62.
    Band band{h.id, bandClass(h), a->second.y0 + off[0], 0, b->second.y0 + off[1], 0,
              hovered == h.id};
    band.current = current == h.id;
    band.a1 = std::max(a->second.y1 + off[0], band.a0 + MIN_END);
    band.b1 = std::max(b->second.y1 + off[1], band.b0 + MIN_END);
    if (!offSurface(band, height)) {
      bands.push_back(band);
    }
  }
  // Moves come in a second pass so that they are painted over the other bands. Only the half on
  // side 0 makes a band, which keeps a pair from being drawn twice; its right end is looked up
  // under the partner's id, and hovering or selecting either half marks it.
  for (const Hunk &h : hunks) {
    if (h.type != HunkType::Move || h.moveSide != 0 || !h.partner) {
      continue;
    }
    const auto a = left.find(h.id);
    const auto b = right.find(*h.partner);
    if (a == left.end() || b == right.end()) {
      continue;
    }
    const Band band{h.id,
                    BandClass::Move,
                    a->second.y0 + off[0],
                    a->second.y1 + off[0],
                    b->second.y0 + off[1],
                    b->second.y1 + off[1],
                    hovered == h.id || hovered == *h.partner,
                    current == h.id || current == *h.partner};
    if (!offSurface(band, height)) {
      bands.push_back(band);
    }
  }
  return bands;
}

QPainterPath bandPath(const Band &band, double width) {
  const double mid = width / 2;
  QPainterPath path(QPointF(0, band.a0));
  // Each curve's control points sit at mid-width, level with its own ends, which makes the
  // tangents horizontal. The lower edge is traced from right to left so that the outline closes
  // without crossing itself.
  path.cubicTo(mid, band.a0, mid, band.b0, width, band.b0);
  path.lineTo(width, band.b1);
  path.cubicTo(mid, band.b1, mid, band.a1, 0, band.a1);
  path.closeSubpath();
  return path;
}

void paintRibbons(QPainter &painter, const std::vector<Band> &bands, double width,
                  const RibbonColors &colors, bool hovering) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, width, 0);
  fill.setColorAt(0, alpha(colors.oldColor, 0.32));
  fill.setColorAt(1, alpha(colors.newColor, 0.32));
  QLinearGradient outline(0, 0, width, 0);
  outline.setColorAt(0, alpha(colors.oldColor, 0.7));
  outline.setColorAt(1, alpha(colors.newColor, 0.7));
  for (const Band &band : bands) {
    const QPainterPath path = bandPath(band, width);
    QBrush brush;
    QPen pen;
    switch (band.cls) {
    case BandClass::Mod:
      brush = QBrush(fill);
      pen = QPen(QBrush(outline), 1);
      break;
    case BandClass::New:
      brush = alpha(colors.newColor, 0.3);
      pen = QPen(alpha(colors.newColor, 0.6), 1);
      break;
    case BandClass::Old:
      brush = alpha(colors.oldColor, 0.3);
      pen = QPen(alpha(colors.oldColor, 0.6), 1);
      break;
    case BandClass::Move:
      brush = alpha(colors.moveColor, 0.3);
      pen = QPen(alpha(colors.moveColor, 0.7), 1);
      // Dash lengths count in pen widths: 3 px on and 2 off here, 4.5 and 3 once a lit band widens
      // the pen to 1.5.
      pen.setDashPattern({3, 2});
      break;
    }
    // Set for every band, since the painter's opacity carries over to the next one.
    painter.setOpacity(hovering && !band.lit ? FADED : 1);
    if (band.lit) {
      // A soft shadow of the focus colour under the lit band.
      for (int spread = 5; spread >= 1; spread -= 2) {
        painter.setPen(QPen(alpha(colors.focus, 0.55 * 0.25), spread * 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
      }
      pen.setWidthF(1.5);
    }
    // Comes after the lit case and replaces the whole pen, so a current move loses its dashes.
    if (band.current) {
      pen = QPen(alpha(colors.focus, 0.85), 1.5);
    }
    painter.setBrush(brush);
    painter.setPen(pen);
    painter.drawPath(path);
  }
  painter.restore();
}

std::vector<Tick> rulerTicks(const std::vector<Hunk> &hunks, const std::map<int, HunkBox> &boxes,
                             int side, double scrollHeight, double track) {
  std::vector<Tick> ticks;
  if (scrollHeight <= 0) {
    return ticks;
  }
  for (const Hunk &h : hunks) {
    const auto box = boxes.find(h.id);
    if (box == boxes.end() || box->second.caretOnly) {
      continue;
    }
    const MarkClass cls = h.type == HunkType::Move ? MarkClass::Move
                          : side == 0       ? MarkClass::Old
                                            : MarkClass::New;
    // With 5000 px of content on a 600 px track, a box from 500 to 510 starts at 60; its height of
    // 1.2 is raised to MIN_TICK.
    const double top = box->second.y0 / scrollHeight * track;
    const double height =
        std::max(MIN_TICK, (box->second.y1 - box->second.y0) / scrollHeight * track);
    ticks.push_back({h.id, cls, top, height});
  }
  return ticks;
}

// The track is taken to be as tall as the visible stretch: 600 px visible of 3000, scrolled by
// 1500, gives top 300 and height 120. Without content the box fills the track.
std::pair<double, double> viewportOnRuler(double scrollOffset, double visible,
                                          double scrollHeight) {
  if (scrollHeight <= 0) {
    return {0, visible};
  }
  return {scrollOffset / scrollHeight * visible, visible / scrollHeight * visible};
}

} // namespace tessaro
