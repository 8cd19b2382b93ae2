#include "print/pdf_export.h"

#include "core/limits.h"
#include "pdf/page_embed_request.h"
#include "print/pdf_to_unicode.h"
#include "print/print_paint.h"
#include "print/silent_fonts.h"
#include "views/page_images.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tessaro {
namespace {

constexpr int LAYOUT_DPI = 96; // our drawing in layout pixels, one device unit each

// The progress of a whole export told as pages of the job done: each PDF page is drawn on its
// sheet, then put in by the helper, and counts as done by half at each of the two steps.
class ExportProgress {
public:
  ExportProgress(const PrintProgress &progress, int pdfPages)
      : m_progress(progress), m_pages(pdfPages) {}

  void drawn(int done) { tell(done, 0, 1); }
  // `placed` of `placements`: the pages are put in as placements, some in several bands.
  void placed(int placed, int placements) { tell(m_pages, placed, placements); }

private:
  void tell(int drawn, int placed, int placements) {
    if (!m_progress || m_pages <= 0) {
      return;
    }
    const int64_t halves = int64_t(drawn) + int64_t(placed) * m_pages / std::max(1, placements);
    const int done = static_cast<int>(std::min<int64_t>(halves / 2, m_pages));
    if (done != m_told) {
      m_told = done;
      m_progress(done, m_pages);
    }
  }

  const PrintProgress &m_progress;
  int m_pages;
  int m_told = -1;
};

} // namespace

QByteArray comparisonPdf(const PrintSource &source, PrintLayout layout,
                         const PrintProgress &progress) {
  const PrintJob job = planPrint(source, layout);
  const QString &originalName = source.sides[0]->file.name;
  const QString &newName = source.sides[1]->file.name;
  ExportProgress told(progress, job.pdfPages);
  EmbedRequest request;
  request.info = {printTitle(layout, originalName, newName),
                  printSubject(originalName, newName), QStringLiteral("Tessaro"), source.created};
  PaintedSheets painted;
  {
    QBuffer buffer(&request.sheets);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(LAYOUT_DPI);
    writer.setCreator(request.info.creator);
    writer.setTitle(request.info.title);
    PaintHooks hooks;
    hooks.progress = [&told](int done, int) { told.drawn(done); };
    hooks.searchableText = true;
    painted = paintComparison(writer, job, source, hooks);
  }
  unifyRadicals(request.sheets);
  silenceFonts(request.sheets, SILENT_PREFIX);
  // The helper puts the PDF pages in and writes the bookmarks, links and document information,
  // which QPdfWriter cannot.
  std::array<int, 2> sourceOf{-1, -1};
  for (const PdfPlacement &p : painted.placements) {
    int &index = sourceOf[static_cast<size_t>(p.side)];
    if (index < 0) {
      index = static_cast<int>(request.sources.size());
      request.sources.push_back(source.sides[static_cast<size_t>(p.side)]->model.pdf->bytes);
    }
    request.placements.push_back({p.sheet, index, p.page, p.rect, p.clip});
  }
  request.outline = std::move(painted.outline);
  request.links = std::move(painted.links);
  return embedPdfPages(request, [&told](int done, int total) {
    told.placed(done, total);
    return true;
  });
}

void printComparison(QPagedPaintDevice &printer, const PrintSource &source, PrintLayout layout,
                     const PrintProgress &progress) {
  const PrintJob job = planPrint(source, layout);
  PaintHooks hooks;
  hooks.progress = progress;
  hooks.pdfImage = [](const PdfContent &pdf, int page, double resolution) {
    // At the printer's resolution, but never past what the helper draws in one image.
    return drawPageImage(pdf, page, drawableResolution(pdf, page, resolution));
  };
  paintComparison(printer, job, source, hooks);
}

} // namespace tessaro
