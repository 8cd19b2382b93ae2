#include "print/pdf_export.h"

#include "core/limits.h"
#include "pdf/page_embed_request.h"
#include "print/pdf_to_unicode.h"
#include "print/print_paint.h"
#include "print/silent_fonts.h"
#include "views/page_images.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaro {
namespace {

constexpr int LAYOUT_DPI = 96; // our drawing in layout pixels, one device unit each

} // namespace

QByteArray comparisonPdf(const PrintSource &source, PrintLayout layout,
                         const PrintProgress &progress) {
  const PrintJob job = planPrint(source, layout);
  const QString &originalName = source.sides[0]->file.name;
  const QString &newName = source.sides[1]->file.name;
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
    hooks.progress = progress;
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
  return embedPdfPages(request);
}

void printComparison(QPrinter &printer, const PrintSource &source, PrintLayout layout,
                     const PrintProgress &progress) {
  const PrintJob job = planPrint(source, layout);
  printer.setFullPage(true);
  PaintHooks hooks;
  hooks.progress = progress;
  hooks.pdfImage = [](const PdfContent &pdf, int page, double resolution) {
    // At the printer's resolution, but never past what the helper draws in one image.
    return drawPageImage(pdf, page, drawableResolution(pdf, page, resolution));
  };
  paintComparison(printer, job, source, hooks);
}

} // namespace tessaro
