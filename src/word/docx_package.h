// A Word file read once into its parsed parts: main document, the header and footer shown on the
// pages, styles, numbering, theme fonts, relationships, pictures, the date of last modification
// and a summary of the tracked revisions already in it.
#pragma once

#include "word/numbering_defs.h"
#include "word/ordered_map.h"
#include "word/style_sheet.h"
#include "word/word_props.h"
#include "word/xml_access.h"
#include "word/zip_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

// Relationship Id → package path, in the order the relationships part lists them.
using Rels = OrderedMap<QString>;

struct PackagePart {
  XmlDoc doc;
  Rels rels;    // the part's own relationships
  QString path; // such as word/footer1.xml
};

struct ThemeFonts {
  std::optional<QString> minor, major; // Latin typefaces
};

struct RevisionSummary {
  int count = 0;                // distinct revision ids
  std::vector<QString> authors; // distinct, insertions first, then deletions and moves
};

// How the notes are numbered: each kind counts on its own, in its own format from its start.
struct NoteFormat {
  QString fmt; // a number format name, as in numbering definitions
  int start = 1;
};
struct NoteNumbering {
  NoteFormat foot{QStringLiteral("decimal")};
  NoteFormat end{QStringLiteral("lowerRoman")}; // Word's default for endnotes
};

struct PictureResource {
  QByteArray bytes;
  QString type; // "image/svg+xml" for .svg, else empty: the view recognises the content
};

// The kinds of page a section may give a header and footer of their own.
enum class PageKind { Default, First, Even };
inline constexpr size_t PAGE_KINDS = 3;

// The header and footer parts a section names for each kind of page. A part is named by its
// place among those the model reads: 0 for the one shown (`header`, `footer`), 1 + i for
// `otherHeaders[i]` (`otherFooters[i]`); -1 where the section names none of that kind.
struct SectionFurniture {
  std::array<int, PAGE_KINDS> head{-1, -1, -1}, foot{-1, -1, -1};
  bool titlePage = false; // w:titlePg: its first page has a header and footer of its own
  QString numberFormat;   // of its page numbers (w:pgNumType w:fmt); empty when not given
};

// Which headers and footers the pages of each section show, and how they write page numbers.
struct FurnitureMap {
  // The body's sections in reading order, as the model reads them: those that end in a
  // top-level paragraph, then the body's own.
  std::vector<SectionFurniture> sections;
  bool evenAndOdd = false; // settings: even pages have a header and footer of their own
  bool sectionEndnotes = false; // settings: endnotes stand at the end of their section
  // By part, as numbered above: whether it shows SECTIONPAGES rather than NUMPAGES.
  std::vector<bool> headSectionPages, footSectionPages;
};

struct WordPackage {
  XmlDoc doc;      // the main document part
  QString docPath; // its package path: word/document.xml, or where the package relationships say
  ThemeFonts theme;
  Rels rels;
  // The header and footer drawn on the pages: the last section's.
  std::optional<PackagePart> header, footer;
  // Every other distinct header (footer) part that some section references, each once, in
  // section order: their text is compared too.
  std::vector<PackagePart> otherHeaders, otherFooters;
  OrderedMap<PictureResource> media; // package path → picture
  StyleSheet styles;
  NumberingDefs numbering;
  RevisionSummary revs;
  std::optional<QDateTime> modified; // UTC
  // The notes parts, found through the main part's relationships (else at word/footnotes.xml
  // and word/endnotes.xml).
  std::optional<PackagePart> footnotes, endnotes;
  // From the settings part, with the last section's own note properties over them.
  NoteNumbering noteNumbering;
  int defaultTab = 720; // twips between default tab stops, from the settings part
  bool noLeading = false; // w:compat/w:noLeading: lines without their fonts' line gap
  // Word's compatibility mode from the settings part (w:compatSetting compatibilityMode): 15 for
  // Word 2013 and later; 0 when not given, as in the files of Word 2007 and before.
  int compatibilityMode = 0;
  std::shared_ptr<const FurnitureMap> furniture; // never null
  // The package paths of the parts left out because their data is damaged (a checksum that does
  // not match, a cut or corrupt stream), in the order they were met.
  std::vector<QString> damagedParts;
};

// Reads a Word package (.docx, .docm, .dotx, .dotm: macros are never read). A part other than the
// main one whose data is damaged is left out and named in `damagedParts`. Not a ZIP archive, or
// damaged (broken archive, corrupt main part, a part that is not well-formed XML or breaks a
// limit, a main part without a body): UserError "The file is not a valid Word document (.docx).", with
// the detail logged; no main document: UserError "The file doesn’t look like a Word document:
// its main content is missing.".
std::shared_ptr<const WordPackage> loadDocx(const QByteArray &file);

// The relationship map of the part at `path` (the empty path: the package's own), read from the
// archive; empty when it has none.
Rels relsOf(const ZipArchive &zip, const QString &path);

} // namespace tessaro
