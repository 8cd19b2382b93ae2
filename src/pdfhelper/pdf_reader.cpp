#include "pdfhelper/pdf_reader.h"

#include "pdf/pdf_date.h"
#include "pdf/pdf_signatures.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/page_visuals_p.h"
#include "pdfhelper/text_device_p.h"
#include "pdfhelper/text_model.h"

namespace tessaro {
namespace {

std::optional<QDateTime> modifiedDate(fz_context *ctx, fz_document *doc) {
  for (const char *key : {"info:ModDate", "info:CreationDate"}) {
    char buf[256];
    int found = -1;
    try {
      mupdf::call(ctx, [&] { found = fz_lookup_metadata(ctx, doc, key, buf, sizeof buf); });
    } catch (const mupdf::Error &) {
      return std::nullopt;
    }
    if (found > 0) {
      return readPdfDate(QString::fromUtf8(buf));
    }
  }
  return std::nullopt;
}

} // namespace

DocumentModel readPdf(PdfDocument &doc) {
  std::vector<PdfSignature> sigs = readSignatures(doc.bytes());
  return doc.use([&](fz_context *ctx, fz_document *d) {
    const int n = doc.pageCount();
    std::vector<RawPage> pages;
    std::vector<VisualItem> vis;
    pages.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      fz_page *p = nullptr;
      mupdf::call(ctx, [&] { p = fz_load_page(ctx, d, i); });
      const mupdf::Page page(ctx, p);
      fz_rect bounds{};
      mupdf::call(ctx, [&] { bounds = fz_bound_page(ctx, p); });
      PageContent content = readPageContent(ctx, p, i);
      RawPage raw;
      raw.size = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
      raw.runs = std::move(content.runs);
      pages.push_back(std::move(raw));
      std::vector<VisualItem> items = pageVisuals(ctx, p, i, content.pictures);
      vis.insert(vis.end(), std::make_move_iterator(items.begin()),
                 std::make_move_iterator(items.end()));
    }
    return buildPdfModel(std::move(pages), std::move(vis), std::move(sigs), modifiedDate(ctx, d));
  });
}

} // namespace tessaro
