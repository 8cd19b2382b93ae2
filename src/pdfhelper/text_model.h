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
  bool hasEOL = false;  // the next glyph starts a new line
  TextRun g;            // geometry with exact xs (one entry more than str has code units)
  bool skip = false;    // a running line already kept on another page
  bool running = false; // part of a running header or footer, on any page
  // Stretches of `str` (start, end) that are page numbers or the page count of a running line.
  std::vector<std::pair<qsizetype, qsizetype>> pageNumbers;
};

struct RawPage {
  PdfPage size;
  std::vector<RawRun> runs; // content order
  // Text recognised from a scan, in the recogniser's reading order: its lines follow the
  // scan's tilt, which baselines cannot group, so that order is kept.
  bool recognised = false;
};

// Marks the copies of running headers and footers with `skip` (documents of two pages and more),
// and the page numbers in the copy kept: digits that go with the page (its number plus the same
// offset on every page) or give the page count. In a one-page document, a short header or footer
// line whose numbers are all 1 counts as "page 1 of 1".
void markRunningLines(std::vector<RawPage> &pages);

struct LinearText {
  QString text;
  std::vector<RoleRange> roles; // the page numbers kept, in text order
  std::vector<TextRun> items;
  std::vector<int32_t> cItem, cIdx;
};

// The pages' runs in reading order joined into one text ending in white space.
LinearText linearText(std::vector<RawPage> pages);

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
