/*
 * Finds the page at a reading line, the offset for a page step and the label's text. Indexes count
 * from 0, the text from 1.
 */
#include "nav/page_pager.h"

#include "core/strings.h"

#include <algorithm>

namespace tessaro {

int currentPage(const std::vector<double> &pageTop, double scroll, double visible) {
  const double y = scroll + READING_LINE * visible;
  // Page tops ascend: the first top below the line follows the current page.
  const auto below = std::upper_bound(pageTop.begin(), pageTop.end(), y);
  // With tops 0, 500, 1000 and y = 600 the first top below is index 2, so the page is 1.
  return below == pageTop.begin() ? 0 : static_cast<int>(below - pageTop.begin()) - 1;
}

double pageStepTarget(const std::vector<double> &pageTop, int current, int d) {
  if (pageTop.empty()) {
    return -1;
  }
  const int last = static_cast<int>(pageTop.size()) - 1;
  const int p = std::clamp(current + d, 0, last);
  // The floor at 0 keeps the first page's target from looking like the negative "none".
  return std::max(0.0, pageTop[static_cast<size_t>(p)] - PAGE_STEP_MARGIN);
}

QString pageLabel(int page, int total) {
  return QStringLiteral("%1 / %2").arg(page + 1).arg(total);
}

QString pageLabelTip(int page, int total) {
  return tx(QStringLiteral("Page {n} of {total}"),
            {{QStringLiteral("n"), QString::number(page + 1)},
             {QStringLiteral("total"), QString::number(total)}});
}

} // namespace tessaro
