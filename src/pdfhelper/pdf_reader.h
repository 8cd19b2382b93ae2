// Reading a PDF file into the DocumentModel of a PDF side, inside the helper process.
#pragma once

#include "core/records.h"
#include "pdfhelper/pdf_document.h"

namespace tessaro {

// The model of an open document (signatures read from its bytes). Any exception is a failure
// while reading its pages.
DocumentModel readPdf(PdfDocument &doc);

} // namespace tessaro
