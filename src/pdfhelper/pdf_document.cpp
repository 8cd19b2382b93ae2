/*
 * Opens a PDF from memory, records its pages as display lists and draws such a list into RGB
 * pixels. The constructor refuses files that need a password or whose page tree does not match the
 * declared count. displayList then records a page through recordPage, or finds it among the recent
 * ones kept in m_lists, and drawPageList works from the list alone, without the document.
 * Recording and drawing each run under a time budget that stops MuPDF through the cookie, and what
 * was done by then is kept as the result.
 */
#include "pdfhelper/pdf_document.h"

#include "core/limits.h"
#include "pdfhelper/budget_watch_p.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/page_tree_p.h"
#include "pdfhelper/unreadable_objects_p.h"

#include <QLoggingCategory>

#include <cmath>
#include <cstring>
#include <exception>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcDocument, "tessaro.pdf.document", QtWarningMsg)

fz_context *checkedContext() {
  fz_context *ctx = mupdf::threadContext();
  if (!ctx) {
    throw std::runtime_error("MuPDF could not start");
  }
  return ctx;
}

using Pixmap = mupdf::Handle<fz_pixmap, fz_drop_pixmap>;

// A run that the time budget may stop: stopping it is no failure.
template <typename F> void runUnlessAborted(fz_context *ctx, F &&f) {
  try {
    mupdf::call(ctx, f);
  } catch (const mupdf::Error &e) {
    if (e.code() != FZ_ERROR_ABORT) {
      throw;
    }
  }
}

// The page's display list, annotations' appearances too: the page shows what a viewer shows.
std::shared_ptr<PageList> recordPage(fz_context *ctx, fz_page *p, fz_cookie &cookie) {
  auto made = std::make_shared<PageList>();
  fz_rect bounds{};
  // The list goes straight into `made`, whose destructor frees it if a later step throws.
  mupdf::call(ctx, [&] {
    bounds = fz_bound_page(ctx, p);
    made->list = fz_new_display_list(ctx, bounds);
  });
  made->x0 = bounds.x0;
  made->y0 = bounds.y0;
  made->x1 = bounds.x1;
  made->y1 = bounds.y1;
  fz_device *dev = nullptr;
  mupdf::call(ctx, [&] { dev = fz_new_list_device(ctx, made->list); });
  const mupdf::Device ownedDev(ctx, dev);
  BudgetWatch watch{std::chrono::milliseconds(limits::PDF_PAGE_DRAW_BUDGET_MS)};
  const BudgetWatch::Guard guard(watch, cookie);
  runUnlessAborted(ctx, [&] {
    fz_run_page(ctx, p, dev, fz_identity, &cookie);
    fz_close_device(ctx, dev);
  });
  return made;
}

} // namespace

PageList::~PageList() {
  if (list) {
    // Uses the context of the thread that lets go of the last reference, which need not be the one
    // that recorded the page.
    fz_drop_display_list(mupdf::threadContext(), list);
  }
}

fz_context *PdfDocument::context() { return checkedContext(); }

// The stream reads m_bytes in place, so the bytes are held as a member for as long as the
// document. If the constructor throws, the destructor does not run, which is why each failure path
// drops the document itself.
PdfDocument::PdfDocument(QByteArray bytes) : m_bytes(std::move(bytes)) {
  fz_context *ctx = checkedContext();
  fz_document *doc = nullptr;
  int needsPassword = 0;
  int pages = 0;
  int repaired = 0;
  try {
    mupdf::call(ctx, [&] {
      fz_stream *stm =
          fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(m_bytes.constData()),
                         static_cast<size_t>(m_bytes.size()));
      fz_try(ctx) { doc = fz_open_document_with_stream(ctx, "application/pdf", stm); }
      fz_always(ctx) { fz_drop_stream(ctx, stm); }
      fz_catch(ctx) { fz_rethrow(ctx); }
      needsPassword = fz_needs_password(ctx, doc);
      if (!needsPassword) {
        pages = fz_count_pages(ctx, doc);
      }
    });
  } catch (const mupdf::Error &) {
    // Set when opening worked but the password check or the page count failed.
    if (doc) {
      fz_drop_document(ctx, doc);
    }
    throw PdfOpenError(PdfStatus::Damaged);
  }
  m_doc = doc;
  if (needsPassword) {
    fz_drop_document(ctx, m_doc);
    throw PdfOpenError(PdfStatus::Password);
  }
  try {
    // A PDF has at least one page. One whose tree holds other pages than it declares was
    // repaired into something else than it was, or is broken: reading it would lose text.
    pdf_document *pdf = pdf_specifics(ctx, m_doc);
    // A file declaring 5 pages whose tree holds 4 is refused here as damaged.
    if (pages < 1 || pages > limits::PDF_MAX_PAGES || !pdf || countTreePages(ctx, pdf) != pages) {
      throw PdfOpenError(PdfStatus::Damaged);
    }
    mupdf::call(ctx, [&] { repaired = pdf_was_repaired(ctx, pdf); });
  } catch (...) {
    fz_drop_document(ctx, m_doc);
    throw PdfOpenError(PdfStatus::Damaged);
  }
  m_pages = pages;
  m_repaired = repaired != 0;
}

bool PdfDocument::wasRepaired() {
  return use([&](fz_context *ctx, fz_document *doc) {
    int repaired = 0;
    // Asked again because MuPDF may repair a file later, while reading objects; the answer at
    // opening is remembered in m_repaired.
    mupdf::call(ctx, [&] { repaired = pdf_was_repaired(ctx, pdf_specifics(ctx, doc)); });
    return m_repaired || repaired != 0;
  });
}

PdfDocument::~PdfDocument() {
  m_lists.clear();
  fz_drop_document(mupdf::threadContext(), m_doc);
}

std::shared_ptr<const PageList> PdfDocument::displayList(int page) {
  if (page < 0 || page >= m_pages) {
    throw std::out_of_range("no such PDF page");
  }
  // Held until the function returns, recording included, so a second thread wanting the same page
  // waits and then finds it in m_lists.
  std::lock_guard lock(m_mutex);
  for (auto it = m_lists.begin(); it != m_lists.end(); ++it) {
    if (it->first == page) {
      // The front is the most recently used entry. splice moves the node without copying it, so
      // `it` stays valid.
      m_lists.splice(m_lists.begin(), m_lists, it);
      return it->second;
    }
  }
  fz_context *ctx = context();
  fz_page *p = nullptr;
  mupdf::call(ctx, [&] { p = fz_load_page(ctx, m_doc, page); });
  const mupdf::Page owned(ctx, p);
  fz_cookie cookie = {};
  std::shared_ptr<PageList> made;
  std::exception_ptr failure;
  try {
    made = recordPage(ctx, p, cookie);
  } catch (const mupdf::Error &) {
    failure = std::current_exception();
  }
  // A second try is made after an error, but not when the time budget ended the first: that would
  // spend the budget again. If nothing can be left out, a thrown error goes on to the caller,
  // while a list recorded with errors is used as it is.
  if (failure || (cookie.errors > 0 && !cookie.abort)) {
    // An embedded object MuPDF cannot get past loses the rest of the page: drawn without it.
    const ObjectsLeftOut without(ctx, p);
    if (without.any()) {
      // Cleared so that the errors of the first try are not counted against the second.
      cookie = {};
      made = recordPage(ctx, p, cookie);
    } else if (failure) {
      std::rethrow_exception(failure);
    }
  }
  if (cookie.errors > 0) {
    qCInfo(lcDocument) << "page" << page + 1 << "drawn with" << cookie.errors << "errors";
  }
  if (cookie.abort) {
    // What was recorded in time is drawn; the page is not kept, so the next request tries again.
    qCInfo(lcDocument) << "page" << page + 1 << "took too long to record";
    return made;
  }
  m_lists.emplace_front(page, made);
  if (m_lists.size() > static_cast<size_t>(limits::PDF_HELPER_DISPLAY_LISTS)) {
    // Drops the least recently used page; callers still holding its list keep it alive through
    // their shared_ptr.
    m_lists.pop_back();
  }
  return made;
}

PdfPagePixels drawPageList(const PageList &page, double scale) {
  const double w = (page.x1 - page.x0) * scale, h = (page.y1 - page.y0) * scale;
  // Written as a negated `<=` so that a NaN area is refused too. A page of 595 by 842 points at
  // scale 2 counts as 1190 * 1684 = 2,003,960 pixels.
  if (!std::isfinite(scale) || scale <= 0 || !(w * h <= limits::PDF_MAX_DRAW_PIXELS)) {
    throw std::runtime_error("the page is too large to draw at this scale");
  }
  fz_context *ctx = checkedContext();
  const fz_matrix ctm = fz_scale(static_cast<float>(scale), static_cast<float>(scale));
  const fz_irect box = fz_round_rect(
      fz_transform_rect(fz_make_rect(static_cast<float>(page.x0), static_cast<float>(page.y0),
                                     static_cast<float>(page.x1), static_cast<float>(page.y1)),
                        ctm));
  PdfPagePixels out;
  if (box.x1 <= box.x0 || box.y1 <= box.y0) {
    return out;
  }
  fz_pixmap *pix = nullptr;
  mupdf::call(ctx, [&] {
    pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
    // Starts from white paper, since the pixmap has no alpha and would otherwise hold undefined
    // samples where the page draws nothing.
    fz_clear_pixmap_with_value(ctx, pix, 255);
  });
  const Pixmap ownedPix(ctx, pix);
  fz_device *dev = nullptr;
  mupdf::call(ctx, [&] { dev = fz_new_draw_device(ctx, ctm, pix); });
  const mupdf::Device ownedDev(ctx, dev);
  fz_cookie cookie = {};
  {
    // A page that takes too long is shown as far as it was drawn.
    BudgetWatch watch{std::chrono::milliseconds(limits::PDF_PAGE_DRAW_BUDGET_MS)};
    const BudgetWatch::Guard guard(watch, cookie);
    runUnlessAborted(ctx, [&] {
      fz_run_display_list(ctx, page.list, dev, fz_identity, fz_infinite_rect, &cookie);
      fz_close_device(ctx, dev);
    });
  }
  out.width = fz_pixmap_width(ctx, pix);
  out.height = fz_pixmap_height(ctx, pix);
  out.stride = out.width * 3;
  const auto stride = static_cast<size_t>(fz_pixmap_stride(ctx, pix));
  const unsigned char *samples = fz_pixmap_samples(ctx, pix);
  out.rgb.resize(static_cast<qsizetype>(out.stride) * out.height);
  // Copied row by row because the pixmap's stride may differ from the packed one: 100 pixels take
  // exactly 300 bytes in `out`.
  for (int y = 0; y < out.height; ++y) {
    std::memcpy(out.rgb.data() + static_cast<qsizetype>(y) * out.stride,
                samples + static_cast<size_t>(y) * stride, static_cast<size_t>(out.stride));
  }
  return out;
}

} // namespace tessaro
