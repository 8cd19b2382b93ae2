#include "word/docx_package.h"

#include "core/limits.h"
#include "core/records.h"
#include "core/strings.h"
#include "word/damaged_file.h"
#include "word/docx_fields.h"
#include "word/iso_date.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcPackage, "tessaro.word.package")

// Relationship types name the same things under the transitional and the ISO Strict base.
constexpr std::array<const char16_t *, 2> REL_TYPE_BASES{
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/"};

// A relationships part read both ways: by Id, and the first target of each relationship type.
struct RelsRead {
  Rels byId;
  OrderedMap<QString> byType; // Type URI → package path
};

// The archive being read, and where the entries left out because their data is damaged are
// listed; without that list a damaged entry fails the reading.
struct Archive {
  const ZipArchive &zip;
  std::vector<QString> *damaged = nullptr;
};

// An entry's bytes; a damaged one is listed and read as missing.
std::optional<QByteArray> entryBytes(const Archive &archive, const QString &path) {
  try {
    return bytes(archive.zip, path);
  } catch (const DamagedEntry &e) {
    if (!archive.damaged) {
      throw;
    }
    qCWarning(lcPackage) << "damaged part left out:" << e.what();
    if (std::find(archive.damaged->begin(), archive.damaged->end(), path) ==
        archive.damaged->end()) {
      archive.damaged->push_back(path);
    }
    return std::nullopt;
  }
}

// A part at a fixed path, parsed; absent when the entry is missing or empty.
XmlDoc readPart(const Archive &zip, const QString &path) {
  std::optional<QByteArray> b = entryBytes(zip, path);
  if (!b || b->isEmpty() || *b == "\xEF\xBB\xBF") {
    return nullptr;
  }
  return xml(std::move(*b));
}

// path joined and normalised: empty segments and "." dropped, ".." removes the segment before.
QString normalisePath(const QString &joined) {
  // For "word/../media/./a.png" the list holds word, then nothing, then media and a.png, which
  // gives "media/a.png".
  QStringList out;
  for (const QString &seg : joined.split(QLatin1Char('/'))) {
    if (seg.isEmpty() || seg == u".") {
      continue;
    }
    if (seg == u"..") {
      // A ".." with nothing left to remove is dropped, so no path climbs above the package root:
      // "../../a.xml" gives "a.xml".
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
  // The pattern of readIsoDate is anchored at both ends, so white space around the date has to go
  // first.
  return readIsoDate(qs(m.text().get()).trimmed());
}

// The Latin typeface the theme names under `font`, which is "minorFont" or "majorFont" here;
// absent without a theme part.
std::optional<QString> typefaceOf(const XmlDoc &theme, std::string_view font) {
  if (!theme) {
    return std::nullopt;
  }
  return attrText(kid(firstNamed(*theme, font), "latin").attribute("typeface"));
}

// The last section's reference of one kind: type "default", else "first", else the first one.
pugi::xml_node chooseReference(pugi::xml_node sectPr, std::string_view kind) {
  const std::vector<pugi::xml_node> refs = kids(sectPr, kind);
  // The outer loop runs over the types, so a "default" that stands last still beats a "first" that
  // stands before it. With only "even" references neither pass matches and the first reference is
  // taken.
  for (const char *type : {"default", "first"}) {
    for (pugi::xml_node r : refs) {
      if (std::string_view(wa(r, "type").value()) == type) {
        return r;
      }
    }
  }
  return refs.empty() ? pugi::xml_node() : refs.front();
}

RelsRead readRels(const Archive &zip, const QString &path);

std::optional<PackagePart> partAt(const Archive &zip, const QString &path) {
  XmlDoc doc = readPart(zip, path);
  if (!doc) {
    return std::nullopt;
  }
  return PackagePart{std::move(doc), readRels(zip, path).byId, path};
}

std::optional<PackagePart> referencedPart(const Archive &zip, const Rels &rels,
                                          pugi::xml_node sectPr, std::string_view kind) {
  const pugi::xml_node ref = chooseReference(sectPr, kind);
  const std::optional<QString> id = attrText(ra(ref, "id"));
  const QString *path = id ? rels.find(*id) : nullptr;
  return path ? partAt(zip, *path) : std::nullopt;
}

// Decides by the extension alone, in any letter case; the content is not looked at.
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

void collectMedia(const Archive &zip, const Rels &rels, OrderedMap<PictureResource> &media) {
  for (const auto &[id, path] : rels) {
    if (media.contains(path) || !isPicturePath(path)) {
      continue;
    }
    if (std::optional<QByteArray> b = entryBytes(zip, path)) {
      const bool svg = path.endsWith(u".svg", Qt::CaseInsensitive);
      media.set(path,
                PictureResource{std::move(*b), svg ? QStringLiteral("image/svg+xml") : QString()});
    }
  }
}

// Counts distinct ids and not elements: ids 1, 2 and 2 plus two elements without an id give a
// count of 3.
RevisionSummary revisionsOf(pugi::xml_node doc) {
  RevisionSummary s;
  QSet<QString> seenAuthors;
  std::set<std::optional<QString>> ids; // elements without w:id share the one absent value
  // All insertions first, then deletions, then moves: that order decides the authors' order.
  for (const std::vector<pugi::xml_node> &group :
       groupsNamed(doc, {"ins", "del", "moveFrom", "moveTo"}, W)) {
    for (pugi::xml_node m : group) {
      const QString author = qs(wa(m, "author").value());
      // An element without an author adds no name, but its id below is still counted.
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

RelsRead readRels(const Archive &zip, const QString &path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString dir = path.left(slash + 1);
  const QString relsPath =
      dir + QStringLiteral("_rels/") + path.mid(slash + 1) + QStringLiteral(".rels");
  RelsRead rels;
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
      throw DamagedFile("relationship without a Target");
    }
    const QString t = qs(target.value());
    const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : dir + t;
    const QString resolved = normalisePath(joined);
    rels.byId.set(qs(r.attribute("Id").value()), resolved);
    const QString type = qs(r.attribute("Type").value());
    if (!rels.byType.contains(type)) {
      rels.byType.set(type, resolved);
    }
  }
  return rels;
}

// The target of the first relationship of `type` (its last segment) in the archive, else
// `fallback`: packages that place their parts elsewhere say so in their relationships.
QString partOfType(const Archive &zip, const RelsRead &rels, const char16_t *type,
                   const QString &fallback) {
  for (const char16_t *base : REL_TYPE_BASES) {
    const QString *path = rels.byType.find(QString::fromUtf16(base) + QString::fromUtf16(type));
    if (path && zip.zip.entries.contains(*path)) {
      return *path;
    }
  }
  return fallback;
}

// The note properties (w:footnotePr, w:endnotePr) of a settings part or a section over `n`.
void readNoteNumbering(pugi::xml_node props, NoteNumbering &n) {
  const auto read = [](pugi::xml_node pr, NoteFormat &f) {
    if (const std::optional<QString> fmt = attrText(wa(kid(pr, "numFmt"), "val"))) {
      f.fmt = *fmt;
    }
    // A start that is missing, unreadable, negative or above the limit leaves the earlier value in
    // place.
    const std::optional<double> start = num(wa(kid(pr, "numStart"), "val"));
    if (start && *start >= 0 && *start <= limits::NOTE_MAX_START) {
      f.start = static_cast<int>(*start);
    }
  };
  read(kid(props, "footnotePr"), n.foot);
  read(kid(props, "endnotePr"), n.end);
}

// The sections' properties in document order: those ending earlier sections (in a paragraph's
// properties), then the body's own for the last.
std::vector<pugi::xml_node> sectionsOf(pugi::xml_node body) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node s : allNamed(body, "sectPr", W)) {
    // A sectPr with another parent, such as the old properties kept inside a sectPrChange,
    // describes no section of its own.
    if (s.parent() == body || localName(s.parent()) == "pPr") {
      out.push_back(s);
    }
  }
  return out;
}

// Every distinct part that the sections reference as `kind` (headerReference or
// footerReference), in section order, except `shown`.
std::vector<PackagePart> otherParts(const Archive &zip, const Rels &rels,
                                    const std::vector<pugi::xml_node> &sections,
                                    std::string_view kind,
                                    const std::optional<PackagePart> &shown) {
  std::set<QString> seen;
  if (shown) {
    seen.insert(shown->path);
  }
  std::vector<PackagePart> out;
  for (pugi::xml_node sect : sections) {
    for (pugi::xml_node ref : kids(sect, kind)) {
      const std::optional<QString> id = attrText(ra(ref, "id"));
      const QString *path = id ? rels.find(*id) : nullptr;
      if (!path || !seen.insert(*path).second) {
        continue;
      }
      if (std::optional<PackagePart> part = partAt(zip, *path)) {
        out.push_back(std::move(*part));
      }
    }
  }
  return out;
}

// The sections as the model reads them: those ending in a top-level paragraph, then the body's
// own (a null node when it has none).
std::vector<pugi::xml_node> modelSections(pugi::xml_node body) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : body.children()) {
    if (c.type() == pugi::node_element && localName(c) == "p") {
      if (const pugi::xml_node sect = kid(kid(c, "pPr"), "sectPr")) {
        out.push_back(sect);
      }
    }
  }
  out.push_back(kid(body, "sectPr"));
  return out;
}

PageKind pageKindOf(pugi::xml_node ref) {
  const std::string_view type = wa(ref, "type").value();
  return type == "first" ? PageKind::First : type == "even" ? PageKind::Even : PageKind::Default;
}

bool showsSectionPages(const PackagePart &part) {
  const pugi::xml_node root = part.doc->document_element();
  for (pugi::xml_node n : allNamed(root, "instrText")) {
    if (isSectionPages(qs(n.text().get()))) {
      return true;
    }
  }
  for (pugi::xml_node n : allNamed(root, "fldSimple")) {
    if (isSectionPages(qs(wa(n, "instr").value()))) {
      return true;
    }
  }
  return false;
}

// The parts of one kind in the model's numbering (the shown one, then the others), by path.
QHash<QString, int> partNumbers(const std::optional<PackagePart> &shown,
                                const std::vector<PackagePart> &others, std::vector<bool> &sp) {
  QHash<QString, int> out;
  sp.assign(others.size() + 1, false);
  if (shown) {
    out.insert(shown->path, 0);
    sp[0] = showsSectionPages(*shown);
  }
  for (size_t i = 0; i < others.size(); ++i) {
    out.insert(others[i].path, static_cast<int>(i) + 1);
    sp[i + 1] = showsSectionPages(others[i]);
  }
  return out;
}

std::shared_ptr<const FurnitureMap> furnitureMap(const WordPackage &pkg, pugi::xml_node body,
                                                 pugi::xml_node settings) {
  auto map = std::make_shared<FurnitureMap>();
  map->evenAndOdd = on(kid(settings, "evenAndOddHeaders"));
  map->sectionEndnotes =
      std::string_view(wa(kid(kid(settings, "endnotePr"), "pos"), "val").value()) == "sectEnd";
  const QHash<QString, int> heads =
      partNumbers(pkg.header, pkg.otherHeaders, map->headSectionPages);
  const QHash<QString, int> feet = partNumbers(pkg.footer, pkg.otherFooters, map->footSectionPages);
  for (pugi::xml_node sect : modelSections(body)) {
    SectionFurniture &s = map->sections.emplace_back();
    s.titlePage = on(kid(sect, "titlePg"));
    s.numberFormat = qs(wa(kid(sect, "pgNumType"), "fmt").value());
    const auto name = [&](std::string_view kind, const QHash<QString, int> &parts,
                          std::array<int, PAGE_KINDS> &out) {
      for (pugi::xml_node ref : kids(sect, kind)) {
        const std::optional<QString> id = attrText(ra(ref, "id"));
        const QString *path = id ? pkg.rels.find(*id) : nullptr;
        int &slot = out[static_cast<size_t>(pageKindOf(ref))];
        if (path && slot < 0) {
          slot = parts.value(*path, -1);
        }
      }
    };
    name("headerReference", heads, s.head);
    name("footerReference", feet, s.foot);
  }
  return map;
}

std::shared_ptr<const WordPackage> readPackage(const QByteArray &file) {
  const ZipArchive archive = openZip(file);
  auto pkg = std::make_shared<WordPackage>();
  // Every part but the main one may be damaged: the rest of the document is read without it.
  const Archive zip{archive, &pkg->damagedParts};

  const RelsRead pkgRels = readRels(zip, QString());
  pkg->docPath = partOfType(zip, pkgRels, u"officeDocument", QStringLiteral("word/document.xml"));
  pkg->doc = readPart(Archive{archive}, pkg->docPath);
  if (!pkg->doc) {
    throw UserError(tx(QStringLiteral(
        "The file doesn’t look like a Word document: its main content is missing.")));
  }
  const pugi::xml_node body = firstNamed(*pkg->doc, "body", W);
  if (!body) {
    // Reading on would compare an empty text in place of the document's.
    throw DamagedFile("main part without a body in the WordprocessingML namespace");
  }
  const RelsRead docRels = readRels(zip, pkg->docPath);
  pkg->rels = docRels.byId;
  const auto related = [&](const char16_t *type, const char *fallback) {
    return partOfType(zip, docRels, type, QString::fromLatin1(fallback));
  };
  const XmlDoc styles = readPart(zip, related(u"styles", "word/styles.xml"));
  const XmlDoc numbering = readPart(zip, related(u"numbering", "word/numbering.xml"));
  const XmlDoc theme = readPart(zip, related(u"theme", "word/theme/theme1.xml"));
  const XmlDoc core = readPart(zip, QStringLiteral("docProps/core.xml"));
  const XmlDoc settings = readPart(zip, related(u"settings", "word/settings.xml"));

  pkg->modified = modifiedOf(core);
  pkg->theme = {typefaceOf(theme, "minorFont"), typefaceOf(theme, "majorFont")};

  const pugi::xml_node sectPr = kid(body, "sectPr");
  const std::vector<pugi::xml_node> sections = sectionsOf(body);
  pkg->header = referencedPart(zip, pkg->rels, sectPr, "headerReference");
  pkg->footer = referencedPart(zip, pkg->rels, sectPr, "footerReference");
  pkg->otherHeaders = otherParts(zip, pkg->rels, sections, "headerReference", pkg->header);
  pkg->otherFooters = otherParts(zip, pkg->rels, sections, "footerReference", pkg->footer);
  if (settings) {
    readNoteNumbering(settings->document_element(), pkg->noteNumbering);
    // A stop closer than a tenth of a point or past 22 inches is not one Word writes.
    const std::optional<double> tab =
        measure(wa(kid(settings->document_element(), "defaultTabStop"), "val"), 20);
    if (tab && *tab >= 2 && *tab <= 31680) {
      pkg->defaultTab = static_cast<int>(*tab);
    }
    const pugi::xml_node compat = kid(settings->document_element(), "compat");
    pkg->noLeading = on(kid(compat, "noLeading"));
    for (pugi::xml_node c = kid(compat, "compatSetting"); c; c = c.next_sibling()) {
      if (std::string_view(wa(c, "name").value()) == "compatibilityMode") {
        const std::optional<double> mode = num(wa(c, "val"));
        pkg->compatibilityMode = mode ? static_cast<int>(std::clamp(*mode, 0.0, 100.0)) : 0;
      }
    }
  }
  readNoteNumbering(sectPr, pkg->noteNumbering);
  pkg->footnotes = partAt(zip, related(u"footnotes", "word/footnotes.xml"));
  pkg->endnotes = partAt(zip, related(u"endnotes", "word/endnotes.xml"));

  collectMedia(zip, pkg->rels, pkg->media);
  for (const std::optional<PackagePart> *part :
       {&pkg->header, &pkg->footer, &pkg->footnotes, &pkg->endnotes}) {
    if (*part) {
      collectMedia(zip, (*part)->rels, pkg->media);
    }
  }
  for (const std::vector<PackagePart> *parts : {&pkg->otherHeaders, &pkg->otherFooters}) {
    for (const PackagePart &part : *parts) {
      collectMedia(zip, part.rels, pkg->media);
    }
  }

  pkg->furniture = furnitureMap(*pkg, body, settings ? settings->document_element() : pugi::xml_node());
  pkg->revs = revisionsOf(*pkg->doc);
  pkg->styles = parseStyles(styles);
  pkg->numbering = parseNumbering(numbering);
  return pkg;
}

// A compound file (the container of Office's binary formats) is no ZIP package: a Word document
// saved with a password is one, holding the encrypted package, and so is an old .doc file.
void refuseCompoundFile(const QByteArray &file) {
  static const QByteArray COMPOUND_FILE("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (!file.startsWith(COMPOUND_FILE)) {
    return;
  }
  // The stream names of its directory are UTF-16: "EncryptedPackage" marks an encrypted package.
  const QString marker = QStringLiteral("EncryptedPackage");
  const QByteArray utf16(reinterpret_cast<const char *>(marker.utf16()),
                         marker.size() * static_cast<qsizetype>(sizeof(char16_t)));
  if (file.contains(utf16)) {
    throw UserError(tx(QStringLiteral("The Word document is password protected.")));
  }
  throw UserError(tx(QStringLiteral(".doc files aren’t supported: save them as .docx from Word.")));
}

} // namespace

Rels relsOf(const ZipArchive &zip, const QString &path) {
  return readRels(Archive{zip}, path).byId;
}

std::shared_ptr<const WordPackage> loadDocx(const QByteArray &file) {
  refuseCompoundFile(file);
  try {
    return readPackage(file);
  } catch (const DamagedFile &e) {
    qCWarning(lcPackage) << "damaged Word file:" << e.what();
    throw UserError(tx(QStringLiteral("The file is not a valid Word document (.docx).")));
  }
}

} // namespace tessaro
