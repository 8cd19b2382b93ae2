// The laid-out lines of a Word side's pages as plain records, for checks and reports: where each
// line of text stands and what it shows.
#pragma once

#include "views/page_plan.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace tessaro {

struct PageLine {
  int page = 0; // index into the side's pages
  QRectF rect;  // page pixels at zoom 1: the line's height, from its first to its last letter
  QString text;
};

// Every line of text of a Word side, page by page in reading order: the header, the body (tables
// cell by cell, notes and text boxes where they stand), the footer. A numbering label is part of
// its paragraph's first line. Empty lines are left out.
std::vector<PageLine> wordLines(const RenderedSide &side);

} // namespace tessaro
