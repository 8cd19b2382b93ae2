// Drawing a print job onto a paged device (QPdfWriter or QPrinter), sheet by sheet: the header,
// the captions, every page through the one page painter in its print style, the margin notes with
// their link lines, and the list of changes on the sheets after the last page.
#pragma once

#include "print/print_job.h"

#include <QImage>
#include <QRectF>

#include <functional>

class QPagedPaintDevice;

namespace tessaro {

// Where a PDF page was left for its own content to be placed over it: the sheet (from 0) and the
// page's box on it in points from the paper's top left.
struct PdfPlacement {
  int sheet = 0;
  int side = 0;
  int page = 0; // index in the side's document
  QRectF rect;
};

struct PaintHooks {
  // The drawing of PDF page `page` of `pdf` for a slot drawn at `resolution` (zoom × device
  // pixels per layout pixel). Without it the page is left as paper with its marks and its place
  // is reported, for the page's own vector content to be put over it.
  std::function<QImage(const PdfContent &pdf, int page, double resolution)> pdfImage;
  // After each PDF page: how many of the job's PDF pages are done.
  std::function<void(int done, int total)> progress;
};

// Sets up `device` for the job's paper (A4, landscape for both sides, no margins of its own) and
// draws every sheet. Returns the places of the PDF pages left for their content.
std::vector<PdfPlacement> paintComparison(QPagedPaintDevice &device, const PrintJob &job,
                                          const PrintSource &source, const PaintHooks &hooks);

} // namespace tessaro
