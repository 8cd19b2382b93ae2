// A plain Word document made from a PDF's text: lines joined into paragraphs by their geometry,
// headings kept bold and relatively larger, the first page's size kept.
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
  std::vector<MarkPiece> pieces; // one per w:t, offsets in the PDF model's text
};

// `pdf` is a PDF model (with its PdfContent).
PlainDocument plainDocx(const DocumentModel &pdf);

// The package parts around the plain document, as (part name, XML text with its declaration), in
// the order the archive holds them; word/document.xml follows them.
extern const std::vector<std::pair<QString, QString>> PLAIN_PARTS;

} // namespace tessaro
