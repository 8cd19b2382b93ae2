#include "export/macro_free.h"

#include "export/xml_output.h"
#include "export/zip_writer.h"
#include "word/xml_access.h"

#include <array>
#include <exception>
#include <map>
#include <string_view>

namespace tessaro {
namespace {

constexpr char DOCUMENT_MAIN[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Parts that hold or name macros: the VBA project and its data, key maps and toolbars.
bool macroType(std::string_view type) {
  static constexpr std::array<std::string_view, 4> KINDS{
      "vbaProject", "vbaData", "keyMapCustomizations", "attachedToolbars"};
  for (std::string_view k : KINDS) {
    if (type.find(k) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The parts of a digital signature: its origin, the signatures and their certificates.
bool signatureType(std::string_view type) {
  return type.find("digital-signature") != std::string_view::npos;
}

// Whether an entry's stored bytes inflate to what its CRC says.
bool intact(const ZipArchive &zip, const QString &name) {
  try {
    const std::optional<QByteArray> inflated = bytes(zip, name);
    return inflated && crc32(*inflated) == zip.entries.value(name).crc;
  } catch (const std::exception &) {
    return false;
  }
}

// "word/vbaProject.bin" gives "word/_rels/vbaProject.bin.rels"; a name without a slash gives
// "_rels/name.rels", since lastIndexOf returns -1.
QString relsPathOf(const QString &part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

} // namespace

PackageFixes cleanPackage(const ZipArchive &zip, const QSet<QString> &writtenAnew) {
  PackageFixes fixes;
  const QString typesName = QStringLiteral("[Content_Types].xml");
  const std::optional<QByteArray> typesBytes = bytes(zip, typesName);
  if (!typesBytes) {
    return fixes;
  }
  // The relationships of the package and of the main part, which name what is left out.
  const std::array<std::pair<QString, QString>, 2> relsParts{{
      {QStringLiteral("_rels/.rels"), QString()},
      {QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/")},
  }};
  const auto isRels = [&](const QString &name) {
    return name == relsParts[0].first || name == relsParts[1].first;
  };
  // The parts the package cannot do without are written anew from their parsed trees when their
  // stored bytes are damaged; any other damaged entry is left out.
  bool changed = false;
  for (const QString &name : names(zip)) {
    if (name.startsWith(u"_xmlsignatures/")) {
      fixes.dropped.insert(name);
    } else if (!writtenAnew.contains(name) && !intact(zip, name)) {
      if (name == typesName || isRels(name)) {
        changed = true;
      } else {
        fixes.dropped.insert(name);
        fixes.damaged << name;
      }
    }
  }
  XmlDoc types = xml(QByteArray(*typesBytes));
  for (pugi::xml_node o : allNamed(*types, "Override")) {
    const QString part = qs(o.attribute("PartName").value()).mid(1);
    const std::string_view type = o.attribute("ContentType").value();
    if (part == u"word/document.xml" && type != DOCUMENT_MAIN) {
      o.attribute("ContentType").set_value(DOCUMENT_MAIN);
      changed = true;
    } else if (macroType(type) || signatureType(type)) {
      fixes.dropped.insert(part);
    }
  }
  for (pugi::xml_node d : allNamed(*types, "Default")) {
    if (signatureType(d.attribute("ContentType").value())) {
      d.parent().remove_child(d);
      changed = true;
    }
  }
  std::map<QString, XmlDoc> rels;
  for (const auto &[relsName, base] : relsParts) {
    const std::optional<QByteArray> relsBytes = bytes(zip, relsName);
    if (!relsBytes) {
      continue;
    }
    XmlDoc doc = xml(QByteArray(*relsBytes));
    for (pugi::xml_node r : allNamed(*doc, "Relationship")) {
      const std::string_view type = r.attribute("Type").value();
      const QString target = qs(r.attribute("Target").value());
      const QString part = target.startsWith(u'/') ? target.mid(1) : base + target;
      if (macroType(type) || signatureType(type) || fixes.dropped.contains(part)) {
        if (macroType(type)) {
          fixes.dropped.insert(part);
        }
        r.parent().remove_child(r);
        changed = true;
      }
    }
    rels.emplace(relsName, std::move(doc));
  }
  if (!changed && fixes.dropped.isEmpty()) {
    return fixes;
  }
  for (const QString &part : QSet<QString>(fixes.dropped)) {
    fixes.dropped.insert(relsPathOf(part));
  }
  for (pugi::xml_node o : allNamed(*types, "Override")) {
    if (fixes.dropped.contains(qs(o.attribute("PartName").value()).mid(1))) {
      o.parent().remove_child(o);
    }
  }
  fixes.rewritten[typesName] = serialise(*types);
  for (const auto &[relsName, doc] : rels) {
    fixes.rewritten[relsName] = serialise(*doc);
  }
  return fixes;
}

} // namespace tessaro
