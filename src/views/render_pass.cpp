/*
 * Draws each side of a comparison as pages at zoom 1, then works out by arithmetic alone where
 * those pages stand in a pane. The kind of a side's document picks its drawer; the page sizes that
 * come back are scaled and stacked into rectangles, which are then searched for those in view.
 * Nothing is kept between calls, so another zoom needs a new column but no new drawing.
 */
#include "views/render_pass.h"

#include "core/limits.h"
#include "core/strings.h"
#include "views/pdf_view.h"
#include "views/render_docx.h"

#include <algorithm>

namespace tessaro {

RenderedSide renderSide(const std::array<Side, 2> &sides, int i, const ComparisonResult &result,
                        int firstPages) {
  const Side &side = sides[static_cast<size_t>(i)];
  if (side.kind == DocKind::Pdf) {
    return renderPdf(result, sides[0].model, sides[1].model, i);
  }
  return renderWordSide(sides[0].model, sides[1].model, i, result, false, firstPages);
}

std::vector<ChangeNote> drawingNotes(const std::array<RenderedSide, 2> &drawn) {
  std::vector<ChangeNote> notes;
  for (size_t i = 0; i < 2; ++i) {
    if (drawn[i].capped) {
      notes.push_back({i == 0 ? NoteClass::Old : NoteClass::New,
                       tx(QStringLiteral("The document has more than {n} pages: everything "
                                         "after page {n} is on the last page."),
                          {{QStringLiteral("n"), fmtCount(limits::PAGINATE_MAX_PAGES)}})});
    }
  }
  return notes;
}

PageColumn layoutColumn(const RenderedSide &side, double zoom, double paneWidth,
                        double windowHeight) {
  PageColumn column;
  column.zoom = zoom;
  column.pages.reserve(side.pages.size());
  // Pages are centred in the wider of pane and scaled side: with `pageW` 800 at zoom 2 in a pane
  // of 1000, the column is 1600 wide and a page 600 wide starts at 200.
  const double width = std::max(paneWidth, side.pageW * zoom);
  double y = COLUMN_TOP * zoom;
  for (const PagePlan &page : side.pages) {
    const QSizeF size = page.size * zoom;
    column.pages.emplace_back(QPointF((width - size.width()) / 2, y), size);
    y += size.height() + PAGE_GAP * zoom;
  }
  // The loop leaves a gap after the last page too. Two pages 1000 high at zoom 1 start at 24 and
  // 1046 and end at 2046, not 2068.
  if (!side.pages.empty()) {
    y -= PAGE_GAP * zoom;
  }
  column.size = QSizeF(width, y + COLUMN_FOOT_SHARE * windowHeight * zoom);
  return column;
}

std::pair<int, int> pagesMeeting(const PageColumn &column, double y0, double y1) {
  const auto &pages = column.pages;
  // Both binary searches need the pages top down, as layoutColumn stacks them. Pages that only
  // touch y0 or y1 count; heights wholly inside a gap give an empty range, first equal to last.
  const auto first = std::partition_point(pages.begin(), pages.end(),
                                          [&](const QRectF &r) { return r.bottom() < y0; });
  const auto last =
      std::partition_point(first, pages.end(), [&](const QRectF &r) { return r.top() <= y1; });
  return {static_cast<int>(first - pages.begin()), static_cast<int>(last - pages.begin())};
}

} // namespace tessaro
