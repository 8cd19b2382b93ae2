// Reading a PDF file into the DocumentModel of a PDF side, inside the helper process.
#pragma once

#include "core/records.h"
#include "pdf/pdf_wire.h"

#include <QByteArray>

#include <stdexcept>

namespace tessaro {

// Opening failed in a way the user is told about.
class PdfOpenError : public std::runtime_error {
public:
  explicit PdfOpenError(PdfStatus status)
      : std::runtime_error("the PDF cannot be opened"), m_status(status) {}
  PdfStatus status() const { return m_status; }

private:
  PdfStatus m_status;
};

// Throws PdfOpenError (Password or Damaged) when the file cannot be opened; any other exception
// is a failure while reading its pages.
DocumentModel readPdf(const QByteArray &bytes);

} // namespace tessaro
