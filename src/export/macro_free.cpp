/*
 * Works out which package entries to leave out and which to write anew so that no macro parts
 * remain. The content types are read first, then the main document's relationships; both add to
 * one set of dropped names, which then decides which Override entries go. Without a content types
 * entry nothing is changed.
 */
#include "export/macro_free.h"

#include "export/xml_output.h"
#include "word/xml_access.h"

#include <array>
#include <string_view>

namespace tessaro {
namespace {

constexpr char DOCUMENT_MAIN[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Parts that hold or name macros: the VBA project and its data, key maps and toolbars.
bool macroType(std::string_view type) {
  static constexpr std::array<std::string_view, 4> KINDS{"vbaProject", "vbaData", "keyMapCustomizations",
                                                         "attachedToolbars"};
  for (std::string_view k : KINDS) {
    if (type.find(k) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// "word/vbaProject.bin" gives "word/_rels/vbaProject.bin.rels"; a name without a slash gives
// "_rels/name.rels", since lastIndexOf returns -1.
QString relsPathOf(const QString &part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

} // namespace

PackageFixes macroFree(const ZipArchive &zip) {
  PackageFixes fixes;
  const QString typesName = QStringLiteral("[Content_Types].xml");
  const std::optional<QByteArray> typesBytes = bytes(zip, typesName);
  if (!typesBytes) {
    return fixes;
  }
  XmlDoc types = xml(QByteArray(*typesBytes));
  bool changed = false;
  for (pugi::xml_node o : allNamed(*types, "Override")) {
    // Part names here start with a slash and zip entry names do not, so the first character is
    // cut.
    const QString part = qs(o.attribute("PartName").value()).mid(1);
    const std::string_view type = o.attribute("ContentType").value();
    if (part == u"word/document.xml" && type != DOCUMENT_MAIN) {
      o.attribute("ContentType").set_value(DOCUMENT_MAIN);
      changed = true;
    } else if (macroType(type)) {
      fixes.dropped.insert(part);
    }
  }
  const QString docRels = QStringLiteral("word/_rels/document.xml.rels");
  XmlDoc rels;
  if (const std::optional<QByteArray> relsBytes = bytes(zip, docRels)) {
    rels = xml(QByteArray(*relsBytes));
    for (pugi::xml_node r : allNamed(*rels, "Relationship")) {
      if (macroType(r.attribute("Type").value())) {
        // Targets are relative to the folder of the main part, hence the prefix.
        fixes.dropped.insert(QStringLiteral("word/") + qs(r.attribute("Target").value()));
        r.parent().remove_child(r);
        changed = true;
      }
    }
  }
  if (!changed && fixes.dropped.isEmpty()) {
    return fixes;
  }
  // The loop walks a copy, because inserting into the set being iterated could invalidate its
  // iterators.
  for (const QString &part : QSet<QString>(fixes.dropped)) {
    fixes.dropped.insert(relsPathOf(part));
  }
  // A second pass, since a part may have been dropped through its relationship alone, after the
  // first pass had seen its Override.
  for (pugi::xml_node o : allNamed(*types, "Override")) {
    if (fixes.dropped.contains(qs(o.attribute("PartName").value()).mid(1))) {
      o.parent().remove_child(o);
    }
  }
  fixes.rewritten[typesName] = serialise(*types);
  if (rels) {
    fixes.rewritten[docRels] = serialise(*rels);
  }
  return fixes;
}

} // namespace tessaro
