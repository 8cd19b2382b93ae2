// The bands that join each change's place in the left pane to its place in the right pane across
// the gutter, and the ruler ticks of each pane.
#pragma once

#include "nav/geometry.h"

#include <QColor>
#include <QPainterPath>

#include <array>
#include <vector>

class QPainter;

namespace tessaro {

enum class BandClass { Mod, New, Old, Move };

struct Band {
  int h = 0;
  BandClass cls = BandClass::Mod;
  double a0 = 0, a1 = 0; // left end, gutter coordinates
  double b0 = 0, b1 = 0; // right end
  bool lit = false;
  bool current = false; // the current change: outlined in the focus colour
};

// The bands to draw: every hunk with a box on both sides, moves (from their removal half to where
// the text went) last; a content height y of pane i is at y + off[i] in the gutter. Bands wholly
// above or below the gutter's `height` are left out. `hovered` lights a band, `current` marks the
// current change's.
std::vector<Band> ribbonBands(const std::vector<Hunk> &hunks, const Geometry &geometry,
                              const std::array<double, 2> &off, double height, int hovered,
                              int current = -1);

// The closed band: leaves and meets both edges horizontally.
QPainterPath bandPath(const Band &band, double width);

struct RibbonColors {
  QColor oldColor, newColor, moveColor, focus;
};

// Draws `bands` across a gutter `width` wide; while a change is hovered, unlit bands fade.
void paintRibbons(QPainter &painter, const std::vector<Band> &bands, double width,
                  const RibbonColors &colors, bool hovering);

struct Tick {
  int h = 0;
  MarkClass cls = MarkClass::New;
  double top = 0, height = 0; // on the ruler's track
};

inline constexpr double MIN_TICK = 3;

// One tick per hunk with content in pane `side` (caret-only boxes give none), on a track of
// `track` pixels standing for `scrollHeight` pixels of content.
std::vector<Tick> rulerTicks(const std::vector<Hunk> &hunks, const std::map<int, HunkBox> &boxes,
                             int side, double scrollHeight, double track);

// The visible stretch on the ruler: top and height on the track.
std::pair<double, double> viewportOnRuler(double scrollOffset, double visible,
                                          double scrollHeight);

} // namespace tessaro
