// Word models built from packages written in the tests, with shorthands for their XML.
#pragma once

#include "support/docx_builder.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QString>

#include <memory>
#include <vector>

namespace tessaro::test {

// The package stays with its model: the pieces point into it.
struct BuiltModel {
  std::shared_ptr<const WordPackage> pkg;
  DocumentModel m;
  const WordContent &word() const { return *m.word; }
};

inline BuiltModel buildModel(const DocxParts &parts, RevisionMode mode = RevisionMode::Accept) {
  BuiltModel out;
  out.pkg = loadDocx(minimalDocx(parts));
  out.m = buildDocxModel(*out.pkg, mode);
  return out;
}

inline BuiltModel buildModel(const QString &body, RevisionMode mode = RevisionMode::Accept) {
  return buildModel(DocxParts{body, {}, {}, {}, {}, {}}, mode);
}

// A run with one text element, with optional run properties (children of w:rPr).
inline QString run(const QString &text, const QString &rPr = {}) {
  const QString props = rPr.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(rPr);
  return QStringLiteral(R"(<w:r>%1<w:t xml:space="preserve">%2</w:t></w:r>)").arg(props, text);
}

// A paragraph with optional properties (children of w:pPr).
inline QString para(const QString &content, const QString &pPr = {}) {
  const QString props = pPr.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(pPr);
  return QStringLiteral("<w:p>%1%2</w:p>").arg(props, content);
}

// The paragraphs of a block list, table cells included, in reading order.
inline std::vector<const ParagraphBlock *> paragraphs(const std::vector<Block> &blocks) {
  std::vector<const ParagraphBlock *> out;
  for (const Block &b : blocks) {
    if (const auto *p = std::get_if<ParagraphBlock>(&b)) {
      out.push_back(p);
      continue;
    }
    for (const auto &row : std::get<TableBlock>(b).rows) {
      for (const TableCell &cell : row) {
        const auto inner = paragraphs(cell.blocks);
        out.insert(out.end(), inner.begin(), inner.end());
      }
    }
  }
  return out;
}

} // namespace tessaro::test
