/*
 * Works out the zoom as the fit-to-width scale times the user's factor, and converts scroll
 * offsets to fractions of the content height and back.
 */
#include "views/zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

double fitZoom(const std::array<double, 2> &paneWidths, const std::array<double, 2> &pageWidths) {
  double fit = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < 2; ++i) {
    if (pageWidths[i] > 0) {
      fit = std::min(fit, (paneWidths[i] - FIT_SPARE) / pageWidths[i]);
    }
  }
  return std::isfinite(fit) ? fit : 1.0;
}

double zoomFor(double fit, double zoomMul) {
  // The cap applies to the fit alone: fit 1.8 and factor 2 give 3.0.
  return std::max(ZOOM_FLOOR, std::min(fit, ZOOM_FIT_CAP) * zoomMul);
}

double zoomStep(double zoomMul, int d) {
  // The tolerance absorbs rounding. From 0.9 the search finds 1, so a step down gives 0.85.
  const auto *first = std::find_if(ZOOM_STEPS.begin(), ZOOM_STEPS.end(),
                                   [&](double step) { return step >= zoomMul - 0.001; });
  const int i = first == ZOOM_STEPS.end() ? 4 : static_cast<int>(first - ZOOM_STEPS.begin());
  const int last = static_cast<int>(ZOOM_STEPS.size()) - 1;
  return ZOOM_STEPS[static_cast<size_t>(std::clamp(i + d, 0, last))];
}

QString zoomLabel(double zoom) {
  return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

double scrollFraction(double offset, double extent) { return offset / std::max(1.0, extent); }

int scrollOffsetAt(double fraction, double extent) {
  return static_cast<int>(std::lround(fraction * extent));
}

} // namespace tessaro
