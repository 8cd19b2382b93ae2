// Feeds arbitrary bytes as the main document part of an otherwise valid Word package through the
// package reader, the content model in both revision views and the tokenizer. Any failure must be
// an exception; a crash, a hang or runaway memory is a finding.
#include "core/tokenizer.h"
#include "support/docx_builder.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray document(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  auto parts = tessaro::test::docxParts({});
  for (auto &[path, bytes] : parts) {
    if (path == QStringLiteral("word/document.xml")) {
      bytes = document;
    }
  }
  try {
    const auto pkg = tessaro::loadDocx(tessaro::test::buildDocx(parts));
    for (const char *mode : {"accept", "reject"}) {
      const tessaro::DocumentModel m = tessaro::buildDocxModel(*pkg, QString::fromLatin1(mode));
      tessaro::tokenize(m.text);
    }
  } catch (const std::exception &) {
  }
  return 0;
}
