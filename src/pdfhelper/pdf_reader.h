// Reading a PDF file into the DocumentModel of a PDF side, inside the helper process.
#pragma once

#include "core/records.h"
#include "pdfhelper/pdf_document.h"
#include "pdfhelper/text_model.h"

#include <functional>

namespace tessaro {

// Pages read so far of all (done, total); called from the reading threads, one call at a time
// or at once, so it must guard itself, and it must not throw.
using ReadProgress = std::function<void(int done, int total)>;

// How many threads read the pages of a document of `pages` pages.
int readThreads(int pages);

// The model of an open document (signatures read from its bytes), its pages read by `threads`
// threads, each with a document of its own; the result is the same for any number. Throws
// PdfOpenError(Damaged) when a page cannot be loaded or MuPDF gives up on its content.
// `beforeModel`, when given, may change the pages read before the model is built from them;
// `progress` hears of each page read.
DocumentModel readPdf(PdfDocument &doc, int threads,
                      const std::function<void(ReadPages &)> &beforeModel = {},
                      const ReadProgress &progress = {});
inline DocumentModel readPdf(PdfDocument &doc,
                             const std::function<void(ReadPages &)> &beforeModel = {},
                             const ReadProgress &progress = {}) {
  return readPdf(doc, readThreads(doc.pageCount()), beforeModel, progress);
}

} // namespace tessaro
