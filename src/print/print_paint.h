// Drawing a print job onto a paged device (QPdfWriter or QPrinter), sheet by sheet: the header,
// the running line, the captions, every page through the one page painter in its print style, the
// margin notes with their leader lines, and the list of changes on the sheets after the last page.
#pragma once

#include "pdf/page_embed_request.h"
#include "print/print_job.h"

#include <QImage>
#include <QRectF>

#include <functional>

class QPagedPaintDevice;

namespace tessaro {

// Where a PDF page was left for its own content to be placed over it: the sheet (from 0) and the
// page's box on it in points from the paper's top left; `clip`, when not empty, the band of it
// that this sheet shows.
struct PdfPlacement {
  int sheet = 0;
  int side = 0;
  int page = 0; // index in the side's document
  QRectF rect;
  QRectF clip;
};

struct PaintHooks {
  // The drawing of PDF page `page` of `pdf` for a slot drawn at `resolution` (zoom × device
  // pixels per layout pixel). Without it the page is left as paper with its marks and its place
  // is reported, for the page's own vector content to be put over it.
  std::function<QImage(const PdfContent &pdf, int page, double resolution)> pdfImage;
  // After each PDF page: how many of the job's PDF pages are done.
  std::function<void(int done, int total)> progress;
  // The drawing is saved as a PDF: Word text is kept as readers extract it, and only on the
  // sheet that shows it (see pdf_text_layer.h).
  bool searchableText = false;
};

// What the drawing leaves for the finished file: the PDF pages to put in, one bookmark per
// change at the place it shows, and the list's entries as links to the same places.
struct PaintedSheets {
  std::vector<PdfPlacement> placements;
  std::vector<OutlineEntry> outline;
  std::vector<SheetLink> links;
  int sheets = 0;
};

// Sets up `device` for the job's paper (A4, landscape for both sides and for margin notes, no
// margins of its own) and draws every sheet.
PaintedSheets paintComparison(QPagedPaintDevice &device, const PrintJob &job,
                              const PrintSource &source, const PaintHooks &hooks);

} // namespace tessaro
