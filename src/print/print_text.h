// The texts of a print job as rich text for QTextDocument: the print header, the items of the
// list of changes and the margin notes. Drawn as text, so they stay text in the saved PDF.
#pragma once

#include "print/print_job.h"

#include <QColor>
#include <QString>

#include <array>
#include <memory>

class QTextDocument;

namespace tessaro {

inline constexpr QRgb PRINT_TEXT = 0xFF1A2233;
inline constexpr QRgb PRINT_MUTED = 0xFF5E6779;
inline constexpr QRgb PRINT_RULE = 0xFFD5DBE4;
inline constexpr QRgb PRINT_ITEM_RULE = 0xFFE6EAF0;
inline constexpr QRgb PRINT_REMOVED = 0xFFB3122A;

// A document laid out at `width` layout pixels in the interface font at `fontPx`.
std::unique_ptr<QTextDocument> printText(const QString &html, double width, double fontPx);

// The header's three lines: what is printed and when, both files, the summary and the legend.
QString printHeaderHtml(const PrintSource &source, PrintLayout layout);

// "Elenco delle modifiche".
QString printListHeading();

// An entry of the printed list: its text, and for a change its hunk ids (a move's halves on
// either side) and the title of its bookmark, "3 · Modifica · pag. 5".
struct PrintListItem {
  QString html;
  std::array<int, 2> hunk{-1, -1}; // the id shown on each side; none for a note
  QString title;
};

// One entry per change of the comparison, in panel order, whatever filter the panel shows. A
// move says where it comes from and where it goes.
std::vector<PrintListItem> printListItems(const PrintSource &source);

// A margin note at `fontPx`: its kind line over the removed words, struck through.
QString noteHtml(const RedlineNote &note, double fontPx);

} // namespace tessaro
