// The common zoom of both page columns: fit-to-width, the user's steps over it, and the relative
// scroll position kept while the zoom changes.
#pragma once

#include <QString>

#include <array>

namespace tessaro {

// The user's factors over fit-to-width; 1 is the fifth.
inline constexpr std::array<double, 10> ZOOM_STEPS{0.5,  0.67, 0.75, 0.85, 1,
                                                   1.15, 1.3,  1.5,  1.75, 2};
inline constexpr double ZOOM_FIT_CAP = 1.5; // fit-to-width never above 150 %
inline constexpr double ZOOM_FLOOR = 0.25;  // and the zoom never below 25 %
inline constexpr double FIT_SPARE = 40;     // 20 px on each side of the widest page

// The scale at which the widest page of each side fits its pane: the smaller of the two.
// A side without pages (width 0) does not constrain it.
double fitZoom(const std::array<double, 2> &paneWidths, const std::array<double, 2> &pageWidths);

// The zoom both columns are drawn at.
double zoomFor(double fit, double zoomMul);

// The user's factor one step up (`d` = +1) or down (-1) from `zoomMul`, within the steps.
double zoomStep(double zoomMul, int d);

// "105%".
QString zoomLabel(double zoom);

// Where a pane stands as a share of its content height, and the offset of that share.
double scrollFraction(double offset, double extent);
int scrollOffsetAt(double fraction, double extent);

} // namespace tessaro
