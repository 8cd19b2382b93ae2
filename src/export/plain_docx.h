// A plain Word document made from a PDF's text: lines joined into paragraphs by their geometry,
// body text as Normal at its own size, larger text as Heading 1 to 3, a page break where each page
// ended, the first page's size kept.
#pragma once

#include "core/records.h"
#include "export/revision_plan.h"
#include "word/xml_access.h"

#include <QString>

#include <utility>
#include <vector>

namespace tessaro {

struct PlainDocument {
  XmlDoc doc;                    // w:document with one w:body
  XmlDoc header, footer;         // the running lines the text begins and ends with; may be null
  std::vector<MarkPiece> pieces; // one per w:t but page numbers, offsets in the PDF model's text
  QString styles;                // word/styles.xml: the body's size, the headings' levels
};

// `pdf` is a PDF model (with its PdfContent).
PlainDocument plainDocx(const DocumentModel &pdf);

// The package parts around the plain document, as (part name, XML text with its declaration), in
// the order the archive holds them; word/styles.xml, the header and footer and word/document.xml
// follow them.
std::vector<std::pair<QString, QString>> plainParts(const PlainDocument &plain);

// The styles part: Normal at the body's size, Heading 1 to 3 at the given sizes (half-points).
QString plainStyles(int bodyHalfPoints, const std::vector<int> &headingHalfPoints);

} // namespace tessaro
