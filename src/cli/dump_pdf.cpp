/*
 * Builds the JSON object of one PDF side in memory and returns it whole: page sizes, text, visual
 * items and signatures. Dates go through isoDate, which gives them in UTC to the second and passes
 * an unset one on to be written as null.
 */
#include "cli/dump_pdf.h"

#include "cli/json_writer.h"
#include "pdf/pdf_model.h"

namespace tessaro::cli {
namespace {

std::optional<QString> isoDate(const std::optional<QDateTime> &d) {
  if (!d) {
    return std::nullopt;
  }
  return d->toUTC().toString(Qt::ISODate);
}

// Here r is an object with named corners, while the comparison report writes it as an array of
// four numbers.
void writeRect(JsonWriter &j, const Rect &r) {
  j.key("r").beginObject();
  j.field("x0", r.x0).field("y0", r.y0).field("x1", r.x1).field("y1", r.y1);
  j.endObject();
}

void writeSignature(JsonWriter &j, const PdfSignature &s) {
  j.beginObject();
  j.field("name", s.name).field("ca", s.ca).field("date", isoDate(s.date));
  j.field("end", static_cast<long long>(s.end)).field("key", s.key).field("field", s.field);
  j.endObject();
}

} // namespace

// The model must have its pdf part; dumpCommand calls this for sides that are not Word.
std::string pdfModelJson(const DocumentModel &m) {
  JsonWriter j;
  j.beginObject();
  j.field("kind", docKindName(m.kind));
  j.key("pages").beginArray();
  for (const PdfPage &p : m.pdf->pages) {
    j.beginObject().field("w", p.w).field("h", p.h).endObject();
  }
  j.endArray();
  j.field("modified", isoDate(m.modified));
  j.field("text", m.text);
  // Only the number of items is given, not the items.
  j.field("items", static_cast<long long>(m.pdf->items.size()));
  j.key("vis").beginArray();
  for (const VisualItem &v : m.vis) {
    j.beginObject().field("kind", visualKindName(v.kind, v.subtype)).field("page", v.page);
    writeRect(j, v.r);
    j.field("field", v.field).field("text", v.text).field("visible", v.visible);
    j.field("signer", v.sig ? std::optional<QString>(v.sig->name) : std::nullopt);
    j.endObject();
  }
  j.endArray();
  j.key("sigs").beginArray();
  for (const PdfSignature &s : m.pdf->sigs) {
    writeSignature(j, s);
  }
  j.endArray();
  j.endObject();
  return j.str();
}

} // namespace tessaro::cli
