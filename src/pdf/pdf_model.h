// The PDF half of a DocumentModel: page sizes, the text runs behind the linear text, the
// per-character maps into them and the signatures. Lengths are page-space points.
#pragma once

#include "core/records.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct PdfPage {
  double w = 0, h = 0;
  friend bool operator==(const PdfPage &, const PdfPage &) = default;
};

struct TextRun {
  int page = 0;
  double x = 0;             // origin on the baseline
  double base = 0;          // baseline y
  double fh = 0;            // font height
  double top = 0;           // base - fh * ascent
  double h = 0;             // fh * (ascent - descent)
  double w = 0;             // advance width
  std::vector<float> xs;    // left edge of every code unit, then the run's right edge
  bool unsure : 1 = false;  // a word recognised from a scan with low confidence
  bool bold : 1 = false;    // its font is bold or heavier
  bool italic : 1 = false;  // its font is italic or oblique
  bool rotated : 1 = false; // its baseline is not horizontal: its letters may stand one a line
  friend bool operator==(const TextRun &, const TextRun &) = default;
};

// What reading had to mend or leave out; told in the comparison's notes. Pages count from 0.
struct PdfReadNotes {
  bool repaired = false;            // MuPDF rebuilt the file's structure; all pages were read
  std::vector<int> slowPages;       // left out: reading them took longer than the budget
  std::vector<int> cutPages;        // their text stopped at the page limit
  std::optional<int> textCutAt;     // the document's text limit was reached on this page: its text
                                    // and that of the pages after it is missing
  std::vector<int> partPages;       // some of their annotations or fields could not be read
  std::vector<int> scannedPages;    // their text was recognised from the page's picture
  std::vector<int> unreadScanPages; // recognising their text failed: they have none
  friend bool operator==(const PdfReadNotes &, const PdfReadNotes &) = default;
};

struct PdfContent {
  // The file itself: the document is opened again from it in a helper to draw or embed pages.
  QByteArray bytes;
  // The name helpers keep the open document under between requests; 0 when it has none.
  quint64 doc = 0;
  std::vector<PdfPage> pages;
  std::vector<TextRun> items;
  std::vector<int32_t> cItem; // per code unit of `text`: run index, -1 for a separator
  std::vector<int32_t> cIdx;  // per code unit: index within the run's string, -1 for a separator
  std::vector<PdfSignature> sigs;
  // Per entry of the model's `vis`: the digest of a picture's data, 0 when unknown or no picture.
  std::vector<quint64> digests;
  PdfReadNotes notes;
};

// A drawn page: rows of 8-bit RGB triples, `stride` bytes apart, top row first.
struct PdfPagePixels {
  int width = 0, height = 0, stride = 0;
  QByteArray rgb;
};

} // namespace tessaro
