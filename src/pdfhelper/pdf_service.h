// The request loop of the PDF helper process: one request at a time from the socket, one reply.
#pragma once

#include "pdf/pdf_wire.h"

namespace tessaro {

// The reply to one request.
PdfMessage answerPdfRequest(const PdfMessage &request);

// Serves requests on `fd` until the client closes it; returns the process exit code.
int servePdfRequests(int fd);

} // namespace tessaro
