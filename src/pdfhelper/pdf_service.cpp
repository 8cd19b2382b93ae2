#include "pdfhelper/pdf_service.h"

#include "pdfhelper/pdf_reader.h"

#include <exception>

namespace tessaro {

PdfMessage answerPdfRequest(const PdfMessage &request) {
  auto status = [](PdfStatus s, QByteArray payload = {}) {
    return PdfMessage{static_cast<quint8>(s), std::move(payload)};
  };
  try {
    switch (static_cast<PdfRequest>(request.code)) {
    case PdfRequest::Load:
      return status(PdfStatus::Ok, encodePdfModel(readPdf(request.payload)));
    }
    return status(PdfStatus::Failed, "unknown request");
  } catch (const PdfOpenError &e) {
    return status(e.status());
  } catch (const std::exception &e) {
    return status(PdfStatus::Failed, e.what());
  }
}

int servePdfRequests(int fd) {
  while (const auto frame = readFrame(fd)) {
    const auto request = decodeMessage(*frame);
    const PdfMessage reply =
        request ? answerPdfRequest(*request)
                : PdfMessage{static_cast<quint8>(PdfStatus::Failed), "empty request"};
    if (!writeFrame(fd, encodeMessage(reply))) {
      return 1;
    }
  }
  return 0;
}

} // namespace tessaro
