// The client side of the PDF helper process `tessaro-pdf`. MuPDF never runs in this process: a
// request goes to a free helper (one is started when none is free, so two callers are served at
// the same time), and a helper that crashes or outlives the watchdog is killed and replaced.
#pragma once

#include "core/limits.h"
#include "core/records.h"
#include "pdf/pdf_wire.h"

#include <QByteArray>

namespace tessaro {

// Sends one request and waits for the reply. A helper that dies or does not answer within
// `timeoutMs` fails the request with the damaged-file UserError; the next request gets a new one.
PdfMessage askPdfHelper(PdfRequest kind, const QByteArray &payload,
                        int timeoutMs = limits::PDF_HELPER_TIMEOUT_MS);

// The DocumentModel of a PDF side. Throws UserError for password-protected and damaged files.
DocumentModel loadPdf(const QByteArray &bytes);

} // namespace tessaro
