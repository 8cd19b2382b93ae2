// The page view of a PDF side: one page of the document's own size per PDF page, with every change
// of that side marked over the exact place of its characters. A PDF side is not laid out: the page
// images come from the helper and the marks from the text model's geometry.
#pragma once

#include "core/records.h"
#include "views/page_plan.h"

#include <optional>
#include <vector>

namespace tessaro {

// Where a stretch of characters stands on its page, in page-space points; `s`, `e` are the text
// offsets of its first character and one past its last.
struct PdfRect {
  int page = 0;
  double x0 = 0, x1 = 0, top = 0, h = 0;
  int s = 0, e = 0;
};

// The rectangles covering the characters of `text` from `s` to `e` (exclusive): one a line,
// split at gaps wider than 1.6 font heights and where the text steps back to the left.
std::vector<PdfRect> pdfRects(const DocumentModel &model, int s, int e);

// Where a caret at text offset `pos` stands: after the nearest positioned character before it,
// else at the left edge of the first run; nothing when the document has no text.
struct PdfCaret {
  int page = 0;
  double x = 0, top = 0, h = 0;
};
std::optional<PdfCaret> pdfCaret(const DocumentModel &model, int pos);

// The box of the character at `offset`, for measuring where a token stands; nothing for a
// character without a position (a separator) or outside the text.
std::optional<CharBox> pdfCharBox(const DocumentModel &model, int offset);

// The page view of side `sideIdx` (0 the original, 1 the new version, a PDF) of the comparison of
// `original` with `revised`: its pages, text marks, carets, its own visual elements, and ghosts of
// the other side's when that side is a PDF too. The result points into the side's model.
RenderedSide renderPdf(const ComparisonResult &result, const DocumentModel &original,
                       const DocumentModel &revised, int sideIdx);

} // namespace tessaro
