// The visual items of one page: the annotations worth reporting, then the pictures its content
// draws.
#pragma once

#include "core/records.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/text_device_p.h"

#include <vector>

namespace tessaro {

struct PageVisuals {
  std::vector<VisualItem> items;
  std::vector<quint64> digests; // per item: the picture's digest, 0 for other kinds
  bool complete = true;         // false when some annotations or fields could not be read
};

// Never fails: what cannot be read is left out, and only that.
PageVisuals pageVisuals(fz_context *ctx, fz_page *page, int pageIndex,
                        const std::vector<PagePicture> &pictures);

} // namespace tessaro
