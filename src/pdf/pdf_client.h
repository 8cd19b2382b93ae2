// The client side of the PDF helper process `tessaro-pdf`. MuPDF never runs in this process: a
// request goes to a free helper (one is started when none is free, so two callers are served at
// the same time), and a helper that crashes or outlives the watchdog is killed and replaced.
#pragma once

#include "core/limits.h"
#include "core/records.h"
#include "pdf/pdf_model.h"
#include "pdf/pdf_wire.h"

#include <QByteArray>

#include <functional>

namespace tessaro {

// Where the helper program is; by default `tessaro-pdf` beside the running program. Helpers
// already started are let go.
void setPdfHelperPath(const QString &path);

// How far a long request has come (pieces done of `total`); returns false to stop it.
using HelperProgress = std::function<bool(int done, int total)>;

// Sends one request and waits for the reply. A helper that dies or breaks the protocol is
// replaced and asked once more; one that does not answer within `timeoutMs`, or a second
// failure, fails the request with the damaged-file UserError. The time runs per piece of work:
// each progress report of a long request (embedding, reading many pages) starts it again, and
// `progress` hears of it; Cancelled is thrown when it says stop. A helper that cannot be started
// throws std::runtime_error.
PdfMessage askPdfHelper(PdfRequest kind, const QByteArray &payload,
                        int timeoutMs = limits::PDF_HELPER_TIMEOUT_MS,
                        const HelperProgress &progress = {});

// The DocumentModel of a PDF side. Throws UserError for password-protected and damaged files,
// also when the helper's reply does not decode into a sound model twice.
DocumentModel loadPdf(const QByteArray &bytes, int timeoutMs = limits::PDF_HELPER_TIMEOUT_MS);

// The DocumentModel of a PDF side with the text of its pages that have none recognised in
// `langs` (see validOcrLanguages), or as kept from an earlier recognition of the same bytes.
// `progress` hears of each page recognised (done, total) and returns false to stop: Cancelled is
// thrown then. Throws UserError as loadPdf does, and for languages whose data is not installed.
DocumentModel recognisePdf(const QByteArray &bytes, const QString &langs,
                           const HelperProgress &progress = {});

// Page `page` (from 0) of a model's document drawn at `scale` pixels per point, white where the
// page is blank. A helper that already holds the document open draws it without reopening.
// Throws std::out_of_range for a page the document lacks or a scale outside (0, the pixel limit],
// UserError when the helper cannot open or crashes on the file.
PdfPagePixels drawPdfPage(const PdfContent &pdf, int page, double scale);

} // namespace tessaro
