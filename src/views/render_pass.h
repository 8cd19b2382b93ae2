// The render pass without its widgets: both sides drawn at zoom 1, and the page column each pane
// shows them in at the common zoom.
#pragma once

#include "core/records.h"
#include "views/page_plan.h"

#include <QRectF>
#include <QSizeF>

#include <array>
#include <utility>
#include <vector>

namespace tessaro {

inline constexpr double COLUMN_TOP = 24;         // px above the first page
inline constexpr double PAGE_GAP = 22;           // px between pages
inline constexpr double COLUMN_FOOT_SHARE = 0.4; // of the window's height, below the last page

// Side `i` of a comparison drawn at zoom 1: a PDF side from its text model, a Word side laid out
// and paginated; with `firstPages` above 0, a Word side only as far as its first pages, for a
// quick look. Safe to call on a worker thread; the result points into `sides[i].model`.
RenderedSide renderSide(const std::array<Side, 2> &sides, int i, const ComparisonResult &result,
                        int firstPages = 0);

// What the drawn pages show differently from the file, as notes in each side's colour: a Word
// side past the page limit has all the rest on its last page.
std::vector<ChangeNote> drawingNotes(const std::array<RenderedSide, 2> &drawn);

// A pane's column of pages at `zoom`: every page's rectangle in content pixels, and the size of
// the whole column (at least the pane's width; wider columns scroll sideways).
struct PageColumn {
  double zoom = 1;
  std::vector<QRectF> pages;
  QSizeF size;
};
PageColumn layoutColumn(const RenderedSide &side, double zoom, double paneWidth,
                        double windowHeight);

// The pages [first, last) whose rectangles meet the content heights y0..y1.
std::pair<int, int> pagesMeeting(const PageColumn &column, double y0, double y1);

} // namespace tessaro
