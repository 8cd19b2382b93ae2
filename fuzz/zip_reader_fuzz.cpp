// Feeds arbitrary bytes through the ZIP reader and the Word package reader. A damaged file must be
// refused as the user's damaged-file message (a UserError); any other exception, a crash, a hang
// or runaway memory is a finding.
#include "core/records.h"
#include "word/damaged_file.h"
#include "word/docx_package.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void finding(const char *what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  try {
    const tessaro::ZipArchive zip = tessaro::openZip(file);
    for (const QString &name : tessaro::names(zip)) {
      try {
        tessaro::raw(zip, name);
        tessaro::text(zip, name);
      } catch (const tessaro::DamagedFile &) {
      }
    }
  } catch (const tessaro::UserError &) {
  } catch (const tessaro::DamagedFile &) {
  } catch (const std::exception &e) {
    finding(e.what());
  }
  try {
    tessaro::loadDocx(file);
  } catch (const tessaro::UserError &) {
  } catch (const std::exception &e) {
    finding(e.what()); // a damaged file that would reach the user as a general failure
  }
  return 0;
}
