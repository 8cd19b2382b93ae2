#include "export/export_check.h"

#include "core/tokenizer.h"
#include "export/real_text.h"
#include "export/xml_output.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <string>

namespace tessaro {
namespace {

// Empty when the two token lists have the same keys; else where they part.
std::string firstDifference(const TokenList &want, const TokenList &got) {
  const int n = std::min(want.n, got.n);
  for (int i = 0; i < n; ++i) {
    if (want.k(i) != got.k(i)) {
      return "token " + std::to_string(i) + ": expected \"" + want.k(i).toStdString() +
             "\", found \"" + got.k(i).toStdString() + "\"";
    }
  }
  if (want.n != got.n) {
    return std::to_string(want.n) + " tokens expected, " + std::to_string(got.n) + " found";
  }
  return {};
}

void expectSame(const char *view, const TokenList &reference, const WordPackage &pkg,
                const QString &mode) {
  const std::string diff = firstDifference(reference, realTokens(buildDocxModel(pkg, mode)));
  if (!diff.empty()) {
    throw std::runtime_error(std::string("Word export check failed: the ") + view +
                             " view differs at " + diff);
  }
}

} // namespace

TokenList realTokens(const DocumentModel &model) {
  QString text = xmlSafe(realText(model));
  // Most texts are all real and safe: their tokens are already known.
  if (text == model.text && (model.tk.n > 0 || text.trimmed().isEmpty())) {
    return model.tk;
  }
  return tokenize(text);
}

void checkWordExport(const QByteArray &docx, const TokenList &original, const TokenList &revised) {
  std::shared_ptr<const WordPackage> pkg = loadDocx(docx);
  // One view after the other: only one model of the file is held at a time.
  expectSame("accepted", revised, *pkg, QStringLiteral("accept"));
  expectSame("rejected", original, *pkg, QStringLiteral("reject"));
}

} // namespace tessaro
