/*
 * Holds what depends on the print layout alone: the sides it prints, its paper and its wording. A
 * name from the menu or the command line becomes a layout here, and planPrint and the painter then
 * take sides, sizes and texts from it. The functions keep no state and can be called in any order.
 */
#include "print/print_layout.h"

#include "core/strings.h"

namespace tessaro {

// The match is exact and case-sensitive: "Redline" gives no layout, and the caller decides what to
// do then.
std::optional<PrintLayout> parsePrintLayout(const QString &name) {
  if (name == u"redline") {
    return PrintLayout::Redline;
  }
  if (name == u"both") {
    return PrintLayout::Both;
  }
  if (name == u"0" || name == u"original") {
    return PrintLayout::Original;
  }
  if (name == u"1" || name == u"new") {
    return PrintLayout::New;
  }
  return std::nullopt;
}

std::vector<int> printedSides(PrintLayout layout) {
  switch (layout) {
  case PrintLayout::Both:
    return {0, 1};
  case PrintLayout::Original:
    return {0};
  case PrintLayout::Redline:
  case PrintLayout::New:
    return {1};
  }
  // Reached only by a value outside the enum. With no default case, compilers that check enum
  // switches can warn when a new layout is not handled above.
  return {1};
}

QSizeF paperSize(bool landscape) {
  const QSizeF a4(210 * MM, 297 * MM);
  return landscape ? a4.transposed() : a4;
}

QSizeF sheetSize(bool landscape) {
  // A4 less 10 mm on each side is 277 × 190 in landscape and 190 × 277 in portrait; the height is
  // 1 mm less again. A change to SHEET_MARGIN needs these numbers changed too.
  return landscape ? QSizeF(277 * MM, 189 * MM) : QSizeF(190 * MM, 276 * MM);
}

QString sideName(int side) {
  return tx(side == 0 ? QStringLiteral("Original") : QStringLiteral("New version"));
}

QString baseName(const QString &fileName) {
  for (const QString &ext : {QStringLiteral(".docx"), QStringLiteral(".pdf")}) {
    if (fileName.endsWith(ext, Qt::CaseInsensitive)) {
      // Only one ending goes: "a.pdf.docx" becomes "a.pdf", and a file called just ".pdf" gives an
      // empty name.
      return fileName.left(fileName.size() - ext.size());
    }
  }
  return fileName;
}

QString layoutName(PrintLayout layout) {
  switch (layout) {
  case PrintLayout::Redline:
    return tx(QStringLiteral("Final version with changes"));
  case PrintLayout::Both:
    return tx(QStringLiteral("Side by side"));
  case PrintLayout::Original:
    return tx(QStringLiteral("Original only"));
  case PrintLayout::New:
    return tx(QStringLiteral("New version only"));
  }
  return {};
}

QString printSubject(const QString &originalName, const QString &newName) {
  return tx(QStringLiteral("Comparison of “{a}” and “{b}”"),
            {{QStringLiteral("a"), originalName}, {QStringLiteral("b"), newName}});
}

// Every layout that shows the new version is titled after it; only the original alone takes the
// original's name.
QString printTitle(PrintLayout layout, const QString &originalName, const QString &newName) {
  switch (layout) {
  case PrintLayout::Both:
    return QStringLiteral("Tessaro - %1").arg(baseName(newName));
  case PrintLayout::Redline:
    return tx(QStringLiteral("Tessaro - {name} - with changes"),
              {{QStringLiteral("name"), baseName(newName)}});
  case PrintLayout::New:
    return tx(QStringLiteral("Tessaro - {name} - new version"),
              {{QStringLiteral("name"), baseName(newName)}});
  case PrintLayout::Original:
    return tx(QStringLiteral("Tessaro - {name} - original"),
              {{QStringLiteral("name"), baseName(originalName)}});
  }
  return {};
}

} // namespace tessaro
