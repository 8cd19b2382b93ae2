#include "export/export_check.h"

#include "core/tokenizer.h"
#include "export/model_paragraphs.h"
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

// The paragraph's text as written: its text elements, tabs and breaks; without plain spaces at
// its ends.
QString paragraphText(const ParagraphBlock &para, const QString &text) {
  QString out;
  for (const Piece &piece : para.pieces) {
    if (piece.t == PieceType::Tab) {
      out += QLatin1Char('\t');
    } else if (piece.t == PieceType::Br) {
      out += QLatin1Char('\n');
    } else if (piece.t == PieceType::Text && piece.el) {
      out += QStringView(text).mid(piece.s, piece.e - piece.s);
    }
  }
  qsizetype from = 0, to = out.size();
  while (from < to && out.at(from) == QLatin1Char(' ')) {
    ++from;
  }
  while (to > from && out.at(to - 1) == QLatin1Char(' ')) {
    --to;
  }
  return xmlSafe(out.mid(from, to - from));
}

std::vector<QString> paragraphTexts(const DocumentModel &model) {
  std::vector<QString> out;
  eachPara(model,
           [&](const ParagraphBlock &para) { out.push_back(paragraphText(para, model.text)); });
  return out;
}

// Empty when the paragraphs are the same; else the first that differs.
std::string firstDifference(const std::vector<QString> &want, const std::vector<QString> &got) {
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    if (i >= want.size() || i >= got.size() || want[i] != got[i]) {
      // Where the two part, with some text before.
      qsizetype at = 0;
      while (i < want.size() && i < got.size() && at < want[i].size() && at < got[i].size() &&
             want[i].at(at) == got[i].at(at)) {
        ++at;
      }
      const qsizetype from = std::max<qsizetype>(0, at - 30);
      const auto shown = [&](const std::vector<QString> &v) {
        return i < v.size() ? "\"" + v[i].mid(from, 60).toStdString() + "\""
                            : std::string("nothing");
      };
      return "paragraph " + std::to_string(i) + ": expected " + shown(want) + ", found " +
             shown(got);
    }
  }
  return {};
}

// Throws when the view lacks the reference's words; else the first paragraph that differs.
std::string compareView(const char *view, const ViewReference &reference, const WordPackage &pkg,
                        RevisionMode mode) {
  const DocumentModel model = buildDocxModel(pkg, mode);
  const std::string diff = firstDifference(reference.tokens, realTokens(model));
  if (!diff.empty()) {
    throw ExportCheckFailed(std::string("Word export check failed: the ") + view +
                            " view differs at " + diff);
  }
  const std::string paragraphs =
      reference.paragraphs ? firstDifference(*reference.paragraphs, paragraphTexts(model)) : "";
  return paragraphs.empty() ? paragraphs : std::string("the ") + view + " view differs at " + paragraphs;
}

} // namespace

ViewReference viewReference(const DocumentModel &model) {
  if (model.kind == DocKind::Docx) {
    return {paragraphTexts(model), realTokens(model)};
  }
  return {std::nullopt, realTokens(model)};
}

TokenList realTokens(const DocumentModel &model) {
  QString text = xmlSafe(realText(model));
  // Most texts are all real and safe: their tokens are already known.
  if (text == model.text && (model.tk.n > 0 || text.trimmed().isEmpty())) {
    return model.tk;
  }
  return tokenize(text);
}

ExportFit checkWordExport(const QByteArray &docx, const ViewReference &original,
                          const ViewReference &revised) {
  std::shared_ptr<const WordPackage> pkg = loadDocx(docx);
  // One view after the other: only one model of the file is held at a time.
  std::string difference = compareView("accepted", revised, *pkg, RevisionMode::Accept);
  const std::string rejected = compareView("rejected", original, *pkg, RevisionMode::Reject);
  if (difference.empty()) {
    difference = rejected;
  }
  return {difference};
}

} // namespace tessaro
