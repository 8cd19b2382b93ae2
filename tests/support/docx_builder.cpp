/*
 * Builds a .docx in two stages. docxParts wraps the given XML fragments in their root elements and
 * writes the content types and relationships that tie the parts together; buildDocx then turns the
 * ordered list of paths and bytes into a ZIP archive. An optional part has to be announced in
 * step: its content, its content type and its relationship are added under the same condition.
 * Fragments are pasted in unescaped, so the caller answers for their being well-formed.
 */
#include "support/docx_builder.h"

#include "export/zip_writer.h"

namespace tessaro::test {

// Each declaration begins with a space, so the whole string can directly follow an element name,
// as in <w:document%1>.
const char *const WORD_NAMESPACES =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml")";

QByteArray buildDocx(const std::vector<std::pair<QString, QByteArray>> &parts) {
  std::vector<ZipOutEntry> entries;
  entries.reserve(parts.size());
  for (const auto &[name, content] : parts) {
    const QString text = QString::fromUtf8(content);
    // Bytes that are not valid UTF-8 decode to replacement characters, so encoding them again
    // gives something else. A PNG starts with 0x89, which comes back as the three bytes EF BF BD,
    // and the picture is therefore stored raw. Empty content passes as text.
    if (text.toUtf8() == content) {
      entries.push_back({name, text, std::nullopt});
      continue;
    }
    // Binary content (pictures) is stored as it is.
    ZipRawEntry stored;
    // Method 0 means stored in the ZIP format: nothing is compressed, so both sizes are the
    // content's length.
    stored.method = 0;
    stored.crc = crc32(content);
    stored.csize = stored.usize = static_cast<uint32_t>(content.size());
    stored.data = content;
    entries.push_back({name, std::nullopt, stored});
  }
  return writeZip(entries);
}

std::vector<std::pair<QString, QByteArray>> docxParts(const DocxParts &spec) {
  const QString head = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
  const QString ns = QString::fromUtf8(WORD_NAMESPACES);
  const QString relNs =
      QStringLiteral(R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships")");
  const QString relBase =
      QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

  // Default entries give a type by file extension, Override entries give one to a single part.
  // Extra parts get no Override here, so an extra .xml part counts as plain application/xml. The
  // element stays open until the optional parts have added theirs.
  QString types =
      head +
      QStringLiteral(
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Default Extension="png" ContentType="image/png"/>)"
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)");
  // The caller's relationships come first. Their ids must not be rIdStyles or rIdNumbering, as ids
  // have to be unique within one relationships part.
  QString docRels = spec.docRels;
  if (spec.styles) {
    types += QStringLiteral(
        R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)");
    docRels +=
        QStringLiteral(R"(<Relationship Id="rIdStyles" Type="%1styles" Target="styles.xml"/>)")
            .arg(relBase);
  }
  if (spec.numbering) {
    types += QStringLiteral(
        R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)");
    docRels += QStringLiteral(
                   R"(<Relationship Id="rIdNumbering" Type="%1numbering" Target="numbering.xml"/>)")
                   .arg(relBase);
  }
  // Core properties belong to the package, not to the document, so their link goes into
  // _rels/.rels further down and docRels stays as it is.
  if (spec.core) {
    types += QStringLiteral(
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)");
  }
  types += QStringLiteral("</Types>");

  // Each arg applies only to the literal directly before it: the first %1 becomes the namespace,
  // the second the base of the relationship type.
  QString pkgRels =
      head + QStringLiteral("<Relationships %1>").arg(relNs) +
      QStringLiteral(
          R"(<Relationship Id="rId1" Type="%1officeDocument" Target="word/document.xml"/>)")
          .arg(relBase);
  if (spec.core) {
    pkgRels += QStringLiteral(
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)");
  }
  pkgRels += QStringLiteral("</Relationships>");

  // The namespaces are filled in before the body is joined on, so a "%1" within the caller's XML
  // is left alone. The same holds for the other wrapped parts.
  std::vector<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("[Content_Types].xml"), types.toUtf8()},
      {QStringLiteral("_rels/.rels"), pkgRels.toUtf8()},
      {QStringLiteral("word/document.xml"),
       (head + QStringLiteral("<w:document%1><w:body>").arg(ns) + spec.body +
        QStringLiteral("</w:body></w:document>"))
           .toUtf8()},
      {QStringLiteral("word/_rels/document.xml.rels"),
       (head + QStringLiteral("<Relationships %1>").arg(relNs) + docRels +
        QStringLiteral("</Relationships>"))
           .toUtf8()},
  };
  // An empty string still yields a part with an empty root element; only an absent value leaves
  // the part out.
  if (spec.styles) {
    parts.emplace_back(QStringLiteral("word/styles.xml"),
                       (head + QStringLiteral("<w:styles%1>").arg(ns) + *spec.styles +
                        QStringLiteral("</w:styles>"))
                           .toUtf8());
  }
  if (spec.numbering) {
    parts.emplace_back(QStringLiteral("word/numbering.xml"),
                       (head + QStringLiteral("<w:numbering%1>").arg(ns) + *spec.numbering +
                        QStringLiteral("</w:numbering>"))
                           .toUtf8());
  }
  if (spec.core) {
    parts.emplace_back(
        QStringLiteral("docProps/core.xml"),
        (head +
         QStringLiteral(
             R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
             R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
             R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)") +
         *spec.core + QStringLiteral("</cp:coreProperties>"))
            .toUtf8());
  }
  // Paths are not compared with those above, so an extra part needs a path that is not already in
  // the list.
  parts.insert(parts.end(), spec.extra.begin(), spec.extra.end());
  return parts;
}

QByteArray minimalDocx(const DocxParts &spec) { return buildDocx(docxParts(spec)); }

// With no optional parts set, the package has four: content types, package relationships, the
// document and the document's relationships.
QByteArray minimalDocx(const QString &body) {
  DocxParts spec;
  spec.body = body;
  return minimalDocx(spec);
}

} // namespace tessaro::test
