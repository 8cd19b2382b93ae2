/*
 * Summarises a Word package as members of an object the caller has open: paths, names and counts,
 * without the content of parts or pictures.
 */
#include "cli/dump_docx_package.h"

namespace tessaro {
namespace {

// A missing part becomes null in the JSON, so "header" and "footer" are present either way.
std::optional<QString> pathOf(const std::optional<PackagePart> &part) {
  return part ? std::optional<QString>(part->path) : std::nullopt;
}

QString isoUtc(const QDateTime &when) {
  // Milliseconds appear only when they aren't zero: 10:00:00.250 ends in ".250Z", 10:00:00.000 in
  // "00Z".
  return when.toUTC().toString(when.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

} // namespace

void writePackageJson(cli::JsonWriter &out, const WordPackage &pkg) {
  out.field("modified",
            pkg.modified ? std::optional<QString>(isoUtc(*pkg.modified)) : std::nullopt);
  out.key("revs").beginObject().field("count", pkg.revs.count).key("authors").beginArray();
  for (const QString &a : pkg.revs.authors) {
    out.value(a);
  }
  out.endArray().endObject();
  out.key("theme").beginObject().field("minor", pkg.theme.minor).field("major", pkg.theme.major);
  out.endObject();
  out.field("header", pathOf(pkg.header)).field("footer", pathOf(pkg.footer));
  out.key("media").beginArray();
  for (const auto &[path, picture] : pkg.media) {
    out.value(path);
  }
  out.endArray();
  // The sizes are cast because JsonWriter has no overload for size_t, and the call would be
  // ambiguous between its number types.
  out.key("styles").beginObject().field("count", static_cast<int>(pkg.styles.raw.size()));
  out.field("defP", pkg.styles.defP).endObject();
  out.key("numbering").beginObject();
  out.field("abstract", static_cast<int>(pkg.numbering.abs.size()));
  out.field("concrete", static_cast<int>(pkg.numbering.nums.size())).endObject();
}

} // namespace tessaro
