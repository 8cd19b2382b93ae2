// An open PDF inside the helper: the bytes MuPDF reads it from, the document itself, used by one
// thread at a time, and the display lists of its pages, which any number of threads may draw at
// once since drawing a finished list never touches the document.
#pragma once

#include "pdf/pdf_model.h"
#include "pdf/pdf_wire.h"

#include <QByteArray>

#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

struct fz_context;
struct fz_document;
struct fz_display_list;

namespace tessaro {

// Opening or reading failed in a way the user is told about.
class PdfOpenError : public std::runtime_error {
public:
  explicit PdfOpenError(PdfStatus status)
      : std::runtime_error("the PDF cannot be opened"), m_status(status) {}
  PdfStatus status() const { return m_status; }

private:
  PdfStatus m_status;
};

// A page's recorded drawing and its bounds in page space (points).
struct PageList {
  fz_display_list *list = nullptr;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  PageList() = default;
  PageList(const PageList &) = delete;
  PageList &operator=(const PageList &) = delete;
  ~PageList(); // drops the list with the releasing thread's context
};

class PdfDocument {
public:
  // Throws PdfOpenError (Password or Damaged), also for a page count beyond the limit, no page
  // at all or a page tree that does not hold the pages it declares.
  explicit PdfDocument(QByteArray bytes);
  PdfDocument(const PdfDocument &) = delete;
  PdfDocument &operator=(const PdfDocument &) = delete;
  ~PdfDocument();

  const QByteArray &bytes() const { return m_bytes; }
  int pageCount() const { return m_pages; }
  // Whether MuPDF had to rebuild the file's cross-reference table, at opening or since.
  bool wasRepaired();

  // Runs f(ctx, doc) with this thread's context and the document to this thread alone.
  template <typename F> decltype(auto) use(F &&f) {
    std::lock_guard lock(m_mutex);
    return f(context(), m_doc);
  }

  // The display list of page `page` (from 0), recorded at the first request and kept for the
  // next ones. Throws std::out_of_range for a missing page, mupdf::Error when MuPDF fails.
  std::shared_ptr<const PageList> displayList(int page);

private:
  static fz_context *context();

  QByteArray m_bytes; // MuPDF reads from it for as long as the document is open
  fz_document *m_doc = nullptr;
  int m_pages = 0;
  bool m_repaired = false;
  std::mutex m_mutex;
  std::list<std::pair<int, std::shared_ptr<const PageList>>> m_lists; // most recent first
};

// Draws a display list at `scale` pixels per point onto white. Takes no lock: any thread may
// draw any finished list. Throws std::runtime_error for a page beyond the drawing limit.
PdfPagePixels drawPageList(const PageList &page, double scale);

} // namespace tessaro
