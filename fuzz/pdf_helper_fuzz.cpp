// Feeds arbitrary bytes to the PDF helper's open-and-read path, in this process with the helper's
// capped allocator, as a load request would. A bad file may be refused, never fail as an internal
// fault; a file read gives a model that survives the trip to the client and whose maps point
// inside its text and runs.
#include "pdf/pdf_model.h"
#include "pdf/pdf_wire.h"
#include "pdfhelper/pdf_service.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace tessaro;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const PdfMessage reply =
      answerPdfRequest({static_cast<quint8>(PdfRequest::Load), encodeLoadRequest({0, bytes})});
  const auto status = static_cast<PdfStatus>(reply.code);
  if (status == PdfStatus::Failed) {
    std::fprintf(stderr, "%s\n", reply.payload.constData());
  }
  check(status == PdfStatus::Ok || status == PdfStatus::Password || status == PdfStatus::Damaged,
        "a file is read or refused as damaged or locked");
  if (status != PdfStatus::Ok) {
    return 0;
  }
  DocumentModel m;
  try {
    m = decodePdfModel(reply.payload, bytes, 0);
  } catch (const std::exception &) {
    check(false, "the model decodes");
  }
  const PdfContent &c = *m.pdf;
  check(!m.text.isEmpty() && m.text.back().isSpace(), "the text ends in white space");
  check(!c.pages.empty(), "a model read has pages");
  // Every run's characters stand together, in order, and the runs in the order of the text.
  int32_t last = -1, lastIdx = -1;
  for (qsizetype i = 0; i < m.text.size(); ++i) {
    const int32_t run = c.cItem[static_cast<size_t>(i)];
    const int32_t idx = c.cIdx[static_cast<size_t>(i)];
    if (run < 0) {
      check(m.text[i].isSpace(), "a separator is white space");
      continue;
    }
    check(run == last ? idx == lastIdx + 1 : run == last + 1 && idx == 0, "runs in text order");
    last = run;
    lastIdx = idx;
  }
  check(static_cast<size_t>(last + 1) == c.items.size(), "every run is in the text");
  return 0;
}
