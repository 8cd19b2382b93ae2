// A MuPDF device that collects, from a page's own content (annotations left out), the text runs
// cut from the glyph stream and the rectangles of the pictures drawn.
#pragma once

#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/text_model.h"

#include <vector>

namespace tessaro {

struct PagePicture {
  Rect r;             // page space
  quint64 digest = 0; // of the image data as stored, with its pixel size; 0 when unknown
};

struct PageContent {
  std::vector<RawRun> runs;          // content order
  std::vector<PagePicture> pictures; // drawing order
  bool cut = false;      // the page's text limit was reached: the rest of its text is missing
  bool timedOut = false; // the cookie was aborted: the page's reading took too long
};

// Runs the page's content under `cookie`, collecting its text only when `wantText`. Throws
// PdfOpenError(Damaged) when MuPDF gives up on part of the content.
PageContent readPageContent(fz_context *ctx, fz_page *page, int pageIndex, fz_cookie &cookie,
                            bool wantText = true);

} // namespace tessaro
