// The page tree checked before any page is read: MuPDF finds a page by walking the tree and
// quietly takes a missing kid for an empty page, so a damaged tree would read as fewer or blank
// pages instead of failing.
#pragma once

#include "pdfhelper/mupdf_p.h"

namespace tessaro {

// The number of pages the tree really holds. Throws PdfOpenError(Damaged) for a tree with a
// cycle, a kid that is no dictionary, nesting past the limit or more pages than the limit.
int countTreePages(fz_context *ctx, pdf_document *doc);

} // namespace tessaro
