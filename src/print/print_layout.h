// What a print job prints: the four layouts, the sides each shows, the proposed file name, and the
// fixed geometry of the A4 sheets in layout pixels (96 to the inch).
#pragma once

#include "core/records.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tessaro {

enum class PrintLayout {
  Redline,  // the new version with the changes marked
  Both,     // both versions side by side, landscape
  Original, // the original alone
  New,      // the new version alone
};

// "redline", "both", "0", "1" (the menu's names), also "original" and "new" (the command line's).
std::optional<PrintLayout> parsePrintLayout(const QString &name);

// The sides printed, in slot order.
std::vector<int> printedSides(PrintLayout layout);

inline constexpr double MM = 96.0 / 25.4; // layout pixels per millimetre

inline constexpr double SHEET_MARGIN = 10 * MM;
inline constexpr double SLOT_GAP = 6 * MM;
inline constexpr double WRAP_GAP = 3 * MM; // between a page and its notes column
inline constexpr double NOTES_WIDTH = 50 * MM;
inline constexpr double HEADER_GAP = 4 * MM; // below the print header
inline constexpr double CAPTION_GAP = 4;     // below a slot's caption
inline constexpr double MAX_PRINT_ZOOM = 1.25;
inline constexpr double FIT_SHRINK = 0.995;

inline constexpr double RUNNING_SPACE = 5 * MM; // the running line at the foot of every sheet

// The paper (A4, landscape when both sides are printed or a page has margin notes) and the
// clipped sheet box inside its margins.
QSizeF paperSize(bool landscape);
QSizeF sheetSize(bool landscape);

// "Originale" / "Nuova versione".
QString sideName(int side);

// The file name without a final ".docx" or ".pdf", in any case.
QString baseName(const QString &fileName);

// The layout's name as the menu shows it, on every sheet's running line.
QString layoutName(PrintLayout layout);

// "Confronto di «A» e «B»", the subject of the saved PDF.
QString printSubject(const QString &originalName, const QString &newName);

// The window title while the job is open, which the print dialog proposes as the file name.
QString printTitle(PrintLayout layout, const QString &originalName, const QString &newName);

} // namespace tessaro
