// The request loop of the PDF helper process: one request at a time from the socket, one reply.
#pragma once

#include "pdf/pdf_wire.h"

#include <functional>

namespace tessaro {

// The reply to one request; `progress` sends the messages that come before a long request's reply.
PdfMessage answerPdfRequest(const PdfMessage &request,
                            const std::function<void(const PdfMessage &)> &progress = {});

// Serves requests on `fd` until the client closes it; returns the process exit code.
int servePdfRequests(int fd);

} // namespace tessaro
