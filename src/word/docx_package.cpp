#include "word/docx_package.h"

#include "core/records.h"
#include "core/strings.h"
#include "word/iso_date.h"

#include <QSet>

#include <array>
#include <set>
#include <stdexcept>

namespace tessaro {
namespace {

// A part at a fixed path, parsed; absent when the entry is missing or empty.
XmlDoc readPart(const ZipArchive &zip, const QString &path) {
  std::optional<QByteArray> b = bytes(zip, path);
  if (!b || b->isEmpty() || *b == "\xEF\xBB\xBF") {
    return nullptr;
  }
  return xml(std::move(*b));
}

// path joined and normalised: empty segments and "." dropped, ".." removes the segment before.
QString normalisePath(const QString &joined) {
  QStringList out;
  for (const QString &seg : joined.split(QLatin1Char('/'))) {
    if (seg.isEmpty() || seg == u".") {
      continue;
    }
    if (seg == u"..") {
      if (!out.isEmpty()) {
        out.removeLast();
      }
      continue;
    }
    out.append(seg);
  }
  return out.join(QLatin1Char('/'));
}

std::optional<QDateTime> modifiedOf(const XmlDoc &core) {
  if (!core) {
    return std::nullopt;
  }
  const pugi::xml_node m = firstNamed(*core, "modified");
  if (!m) {
    return std::nullopt;
  }
  return readIsoDate(qs(m.text().get()).trimmed());
}

std::optional<QString> typefaceOf(const XmlDoc &theme, std::string_view font) {
  if (!theme) {
    return std::nullopt;
  }
  return attrText(kid(firstNamed(*theme, font), "latin").attribute("typeface"));
}

// The last section's reference of one kind: type "default", else "first", else the first one.
pugi::xml_node chooseReference(pugi::xml_node sectPr, std::string_view kind) {
  const std::vector<pugi::xml_node> refs = kids(sectPr, kind);
  for (const char *type : {"default", "first"}) {
    for (pugi::xml_node r : refs) {
      if (std::string_view(wa(r, "type").value()) == type) {
        return r;
      }
    }
  }
  return refs.empty() ? pugi::xml_node() : refs.front();
}

std::optional<PackagePart> partAt(const ZipArchive &zip, const QString &path) {
  XmlDoc doc = readPart(zip, path);
  if (!doc) {
    return std::nullopt;
  }
  return PackagePart{std::move(doc), relsOf(zip, path), path};
}

std::optional<PackagePart> referencedPart(const ZipArchive &zip, const Rels &rels,
                                          pugi::xml_node sectPr, std::string_view kind) {
  const pugi::xml_node ref = chooseReference(sectPr, kind);
  const std::optional<QString> id = attrText(ra(ref, "id"));
  const QString *path = id ? rels.find(*id) : nullptr;
  return path ? partAt(zip, *path) : std::nullopt;
}

bool isPicturePath(const QString &path) {
  static constexpr std::array<const char16_t *, 9> EXTS{
      u".png", u".jpg", u".jpeg", u".gif", u".bmp", u".webp", u".svg", u".tif", u".tiff"};
  for (const char16_t *ext : EXTS) {
    if (path.endsWith(QStringView(ext), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

void collectMedia(const ZipArchive &zip, const Rels &rels, OrderedMap<PictureResource> &media) {
  for (const auto &[id, path] : rels) {
    if (media.contains(path) || !isPicturePath(path)) {
      continue;
    }
    if (std::optional<QByteArray> b = bytes(zip, path)) {
      const bool svg = path.endsWith(u".svg", Qt::CaseInsensitive);
      media.set(path,
                PictureResource{std::move(*b), svg ? QStringLiteral("image/svg+xml") : QString()});
    }
  }
}

RevisionSummary revisionsOf(pugi::xml_node doc) {
  RevisionSummary s;
  QSet<QString> seenAuthors;
  std::set<std::optional<QString>> ids; // elements without w:id share the one absent value
  // All insertions first, then deletions, then moves: that order decides the authors' order.
  for (const std::vector<pugi::xml_node> &group :
       groupsNamed(doc, {"ins", "del", "moveFrom", "moveTo"}, W)) {
    for (pugi::xml_node m : group) {
      const QString author = qs(wa(m, "author").value());
      if (!author.isEmpty() && !seenAuthors.contains(author)) {
        seenAuthors.insert(author);
        s.authors.push_back(author);
      }
      ids.insert(attrText(wa(m, "id")));
    }
  }
  s.count = static_cast<int>(ids.size());
  return s;
}

} // namespace

Rels relsOf(const ZipArchive &zip, const QString &path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString dir = path.left(slash + 1);
  const QString relsPath =
      dir + QStringLiteral("_rels/") + path.mid(slash + 1) + QStringLiteral(".rels");
  Rels rels;
  const XmlDoc doc = readPart(zip, relsPath);
  if (!doc) {
    return rels;
  }
  for (pugi::xml_node r : allNamed(*doc, "Relationship")) {
    if (std::string_view(r.attribute("TargetMode").value()) == "External") {
      continue;
    }
    const pugi::xml_attribute target = r.attribute("Target");
    if (!target) {
      throw std::runtime_error("relationship without a Target");
    }
    const QString t = qs(target.value());
    const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : dir + t;
    rels.set(qs(r.attribute("Id").value()), normalisePath(joined));
  }
  return rels;
}

std::shared_ptr<const WordPackage> loadDocx(const QByteArray &file) {
  const ZipArchive zip = openZip(file);
  auto pkg = std::make_shared<WordPackage>();

  pkg->doc = readPart(zip, QStringLiteral("word/document.xml"));
  if (!pkg->doc) {
    throw UserError(tx(QStringLiteral(
        "The file doesn’t look like a Word document: its main content is missing.")));
  }
  const XmlDoc styles = readPart(zip, QStringLiteral("word/styles.xml"));
  const XmlDoc numbering = readPart(zip, QStringLiteral("word/numbering.xml"));
  const XmlDoc theme = readPart(zip, QStringLiteral("word/theme/theme1.xml"));
  const XmlDoc core = readPart(zip, QStringLiteral("docProps/core.xml"));

  pkg->modified = modifiedOf(core);
  pkg->theme = {typefaceOf(theme, "minorFont"), typefaceOf(theme, "majorFont")};
  pkg->rels = relsOf(zip, QStringLiteral("word/document.xml"));

  const pugi::xml_node body = firstNamed(*pkg->doc, "body", W);
  const pugi::xml_node sectPr = kid(body, "sectPr");
  pkg->header = referencedPart(zip, pkg->rels, sectPr, "headerReference");
  pkg->footer = referencedPart(zip, pkg->rels, sectPr, "footerReference");
  pkg->footnotes = partAt(zip, QStringLiteral("word/footnotes.xml"));

  collectMedia(zip, pkg->rels, pkg->media);
  for (const std::optional<PackagePart> *part : {&pkg->header, &pkg->footer}) {
    if (*part) {
      collectMedia(zip, (*part)->rels, pkg->media);
    }
  }

  pkg->revs = revisionsOf(*pkg->doc);
  pkg->styles = parseStyles(styles);
  pkg->numbering = parseNumbering(numbering);
  return pkg;
}

} // namespace tessaro
