// Feeds arbitrary bytes to the signature reader, which searches a PDF's raw bytes, and to the
// certificate reader as a /Contents hex string. Neither may fail, read past the data or hang.
#include "pdf/pdf_signatures.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  for (const tessaro::PdfSignature &sig : tessaro::readSignatures(bytes)) {
    tessaro::sigLine(sig);
  }
  tessaro::certInfo(bytes.toHex());
  tessaro::readPdfStr(bytes, 0);
  return 0;
}
