// The page of a pane at its reading line, and where a page step scrolls the pane to.
#pragma once

#include "nav/geometry.h"

#include <QString>

#include <vector>

namespace tessaro {

inline constexpr double PAGE_STEP_MARGIN = 16; // the top of the page lands this far below the top

// The index of the last page whose top is at or above the reading line, 0 when there is none.
int currentPage(const std::vector<double> &pageTop, double scroll, double visible);

// The scroll offset that puts page `current + d`, kept within the pages, 16 px below the top;
// none (negative) when there are no pages.
double pageStepTarget(const std::vector<double> &pageTop, int current, int d);

// "3 / 12" and its tooltip "Pagina 3 di 12", `page` from 0.
QString pageLabel(int page, int total);
QString pageLabelTip(int page, int total);

} // namespace tessaro
