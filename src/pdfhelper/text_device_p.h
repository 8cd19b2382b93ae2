// A MuPDF device that collects, from a page's own content (annotations left out), the text runs
// cut from the glyph stream and the rectangles of the pictures drawn.
#pragma once

#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/text_model.h"

#include <vector>

namespace tessaro {

struct PageContent {
  std::vector<RawRun> runs;   // content order
  std::vector<Rect> pictures; // drawing order, page space
};

// Throws mupdf::Error when the page's content cannot be run.
PageContent readPageContent(fz_context *ctx, fz_page *page, int pageIndex);

} // namespace tessaro
