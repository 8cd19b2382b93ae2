// Feeds arbitrary bytes through the ZIP reader and the Word package reader. Any failure must be an
// exception; a crash, a hang or runaway memory is a finding.
#include "word/docx_package.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  try {
    const tessaro::ZipArchive zip = tessaro::openZip(file);
    for (const QString &name : tessaro::names(zip)) {
      try {
        tessaro::raw(zip, name);
        tessaro::text(zip, name);
      } catch (const std::exception &) {
      }
    }
  } catch (const std::exception &) {
  }
  try {
    tessaro::loadDocx(file);
  } catch (const std::exception &) {
  }
  return 0;
}
