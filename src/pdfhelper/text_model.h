// From the text runs and visual items read off the pages to the PDF DocumentModel: running
// headers and footers counted once, reading order by zones, the linear text with its maps,
// repeated pictures dropped and signatures given to their boxes. Nothing here touches MuPDF.
#pragma once

#include "core/records.h"
#include "pdf/pdf_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessaro {

// A run as read from the page, before the reading order is decided.
struct RawRun {
  QString str;
  bool hasEOL = false; // the next glyph starts a new line
  TextRun g;           // geometry with exact xs (one entry more than str has code units)
  bool skip = false;   // a running line already kept on another page
};

struct RawPage {
  PdfPage size;
  std::vector<RawRun> runs; // content order
};

// Marks the copies of running headers and footers with `skip` (documents of two pages and more).
void markRunningLines(std::vector<RawPage> &pages);

struct LinearText {
  QString text;
  std::vector<TextRun> items;
  std::vector<int32_t> cItem, cIdx;
};

// The pages' runs in reading order joined into one text ending in white space.
LinearText linearText(const std::vector<RawPage> &pages);

// Keeps the first of the pictures whose rectangles round to the same points; `digests` runs
// beside `vis` and loses the same entries.
void dropRepeatedPictures(std::vector<VisualItem> &vis, std::vector<quint64> &digests);

// Signature boxes take the signature named by their field, then the earliest one still free.
void attachSignatures(std::vector<VisualItem> &vis, const std::vector<PdfSignature> &sigs);

// What the pages of a document gave, in page order.
struct ReadPages {
  std::vector<RawPage> pages;
  std::vector<VisualItem> vis;
  std::vector<quint64> digests; // beside `vis`
  PdfReadNotes notes;
};

// All of the above (repeated pictures dropped only from documents of two pages and more), with
// the page sizes kept and `hints` = 1.
DocumentModel buildPdfModel(ReadPages read, std::vector<PdfSignature> sigs,
                            std::optional<QDateTime> modified);

} // namespace tessaro
