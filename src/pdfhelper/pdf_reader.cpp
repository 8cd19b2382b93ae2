#include "pdfhelper/pdf_reader.h"

#include "core/limits.h"
#include "pdf/pdf_date.h"
#include "pdf/pdf_signatures.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/page_visuals_p.h"
#include "pdfhelper/text_device_p.h"
#include "pdfhelper/text_model.h"

namespace tessaro {
namespace {

mupdf::Document openDocument(fz_context *ctx, const QByteArray &bytes) {
  fz_document *doc = nullptr;
  int needsPassword = 0;
  try {
    mupdf::call(ctx, [&] {
      fz_stream *stm =
          fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(bytes.constData()),
                         static_cast<size_t>(bytes.size()));
      fz_try(ctx) { doc = fz_open_document_with_stream(ctx, "application/pdf", stm); }
      fz_always(ctx) { fz_drop_stream(ctx, stm); }
      fz_catch(ctx) { fz_rethrow(ctx); }
      needsPassword = fz_needs_password(ctx, doc);
    });
  } catch (const mupdf::Error &) {
    if (doc) {
      fz_drop_document(ctx, doc);
    }
    throw PdfOpenError(PdfStatus::Damaged);
  }
  mupdf::Document owned(ctx, doc);
  if (needsPassword) {
    throw PdfOpenError(PdfStatus::Password);
  }
  return owned;
}

int pageCount(fz_context *ctx, fz_document *doc) {
  int n = 0;
  try {
    mupdf::call(ctx, [&] { n = fz_count_pages(ctx, doc); });
  } catch (const mupdf::Error &) {
    throw PdfOpenError(PdfStatus::Damaged);
  }
  if (n < 0 || n > limits::PDF_MAX_PAGES) {
    throw PdfOpenError(PdfStatus::Damaged);
  }
  return n;
}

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

DocumentModel readPdf(const QByteArray &bytes) {
  std::vector<PdfSignature> sigs = readSignatures(bytes);
  fz_context *ctx = mupdf::threadContext();
  if (!ctx) {
    throw std::runtime_error("MuPDF could not start");
  }
  const mupdf::Document doc = openDocument(ctx, bytes);
  const int n = pageCount(ctx, doc.get());
  std::vector<RawPage> pages;
  std::vector<VisualItem> vis;
  pages.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    fz_page *p = nullptr;
    mupdf::call(ctx, [&] { p = fz_load_page(ctx, doc.get(), i); });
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
  return buildPdfModel(std::move(pages), std::move(vis), std::move(sigs),
                       modifiedDate(ctx, doc.get()));
}

} // namespace tessaro
