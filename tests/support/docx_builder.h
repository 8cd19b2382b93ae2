// Builds .docx packages for tests from XML text, through the project's own ZIP writer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tessaro::test {

// A ZIP archive holding the parts (package path, content) in the given order: UTF-8 text
// compressed, other bytes stored.
QByteArray buildDocx(const std::vector<std::pair<QString, QByteArray>> &parts);

// The parts of a minimal valid package around `body`, the children of w:body (paragraphs,
// tables, sectPr). The optional parts are added when given; `extra` parts are appended last
// (headers, media, relationships other than the document's own, …). `docRels` are Relationship
// elements for word/_rels/document.xml.rels (styles and numbering links are added for you).
struct DocxParts {
  QString body;
  std::optional<QString> styles;    // children of w:styles
  std::optional<QString> numbering; // children of w:numbering
  std::optional<QString> core;      // children of cp:coreProperties
  QString docRels;
  std::vector<std::pair<QString, QByteArray>> extra;
};

// Namespace declarations used by the wrapped parts (w, r, wp, a, pic, mc, dcterms, …).
extern const char *const WORD_NAMESPACES;

std::vector<std::pair<QString, QByteArray>> docxParts(const DocxParts &spec);
// buildDocx(docxParts(spec)).
QByteArray minimalDocx(const DocxParts &spec);
// A package whose body is just `body`.
QByteArray minimalDocx(const QString &body);

} // namespace tessaro::test
