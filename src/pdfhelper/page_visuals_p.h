// The visual items of one page: the annotations worth reporting, then the pictures its content
// draws.
#pragma once

#include "core/records.h"
#include "pdfhelper/mupdf_p.h"

#include <vector>

namespace tessaro {

// Never fails: a page whose annotations cannot be read keeps the items found before.
std::vector<VisualItem> pageVisuals(fz_context *ctx, fz_page *page, int pageIndex,
                                    const std::vector<Rect> &pictures);

} // namespace tessaro
