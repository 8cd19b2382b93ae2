// The pages of a document that need their text recognised, and their recognition on several
// threads: each page without usable text is drawn at the recognition's resolution and its words
// become the page's runs, so everything after reads a scan as any page with text.
#pragma once

#include "pdfhelper/pdf_document.h"
#include "pdfhelper/text_model.h"

#include <QString>

#include <functional>

namespace tessaro {

struct OcrTask {
  QString langs; // validated: see validOcrLanguages
  // Called after each page recognised, from any thread, one call at a time.
  std::function<void(int done, int total)> progress;
};

// Whether a page's runs hold text to compare: some letter or digit, and mostly characters the
// file maps to Unicode (an unusable text layer gives replacement or private-use characters).
bool hasUsableText(const RawPage &page);

// Pixels per point at which a page of `w` x `h` points is recognised: the recognition's
// resolution, or less for a page that would pass the pixel limit.
double ocrScale(double w, double h);

// Recognises the pages of `read` that have no usable text (up to OCR_MAX_PAGES). Their runs are
// replaced by the recognised words, the picture that covers each page is no longer one of its
// visual items (it is the scan itself), and the notes name the pages recognised and those that
// could not be. Throws OcrLanguageMissing.
void recogniseScannedPages(PdfDocument &doc, ReadPages &read, const OcrTask &task);

} // namespace tessaro
