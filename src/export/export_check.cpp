#include "export/export_check.h"

#include "core/tokenizer.h"
#include "export/real_text.h"
#include "export/xml_output.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <algorithm>
#include <string>

namespace tessaro {
namespace {

bool isNumber(QStringView token) {
  return !token.isEmpty() &&
         std::all_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); });
}

// Empty when the two token lists have the same keys; else where they part. The reference leaves
// out the running page numbers of a PDF, which the file holds as plain numbers: a number of the
// file that the reference does not have is passed over.
std::string firstDifference(const TokenList &want, const TokenList &got) {
  int j = 0;
  for (int i = 0; i < want.n; ++i, ++j) {
    while (j < got.n && want.k(i) != got.k(j) && isNumber(got.k(j))) {
      ++j;
    }
    if (j >= got.n) {
      return std::to_string(want.n) + " tokens expected, " + std::to_string(got.n) + " found";
    }
    if (want.k(i) != got.k(j)) {
      return "token " + std::to_string(i) + ": expected \"" + want.k(i).toString().toStdString() +
             "\", found \"" + got.k(j).toString().toStdString() + "\"";
    }
  }
  while (j < got.n && isNumber(got.k(j))) {
    ++j;
  }
  if (j != got.n) {
    return std::to_string(want.n) + " tokens expected, " + std::to_string(got.n) + " found";
  }
  return {};
}

void expectSame(const char *view, const TokenList &reference, const WordPackage &pkg,
                RevisionMode mode) {
  const std::string diff = firstDifference(reference, realTokens(buildDocxModel(pkg, mode)));
  if (!diff.empty()) {
    throw ExportCheckFailed(std::string("Word export check failed: the ") + view +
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
  expectSame("accepted", revised, *pkg, RevisionMode::Accept);
  expectSame("rejected", original, *pkg, RevisionMode::Reject);
}

} // namespace tessaro
