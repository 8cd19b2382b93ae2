// The document fonts: metric-compatible stand-ins for the typefaces Word documents name most
// (Carlito for Calibri, Caladea for Cambria, Liberation for Arial, Helvetica, Times New Roman and
// Courier New), built into the program with DejaVu as the last fallback, so that lines break the
// same on every machine.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringList>

namespace tessaro {

// Registers the built-in document fonts with the font database; cheap after the first call,
// callable from any thread.
void loadDocumentFonts();

// The families to try for a typeface named in a document: the typeface, then its built-in
// stand-in. A typeface that is neither installed nor stood in for is replaced as fontconfig
// replaces it, by a family of its kind (a sans-serif one for Tahoma or Segoe UI, a monospaced one
// for Consolas, a serif one for Georgia; the sans-serif one for names it does not know), which
// is how LibreOffice draws such documents too.
QStringList fontStack(const QString &typeface);

// A font of `families` at `px` pixels, with the settings every page text uses: no hinting, and
// pair kerning as current Word documents ask for it (their defaults kern from 1 point).
QFont pageFont(const QStringList &families, double px);

// The height of Word's single line for `font`, in ems: the larger of the Windows ascent plus
// descent and the horizontal header's ascent, descent and line gap (1.22 for Calibri, 1.15 for
// Times New Roman and Arial).
double singleLineEms(const QFont &font);

// Whether a glyph run's font is a real one. When no font covers a script, Qt shapes its text in a
// stand-in engine without a family name (asking for it crashes) and without font tables.
bool isRealFont(const QRawFont &font);

// Where a font draws its underline and strike-through, in pixels at the font's size: distances
// below (underline) and above (strike) the baseline to the middle of the line, and thicknesses.
struct DecorationMetrics {
  double underline = 0, underlineThickness = 1;
  double strike = 0, strikeThickness = 1;
};
DecorationMetrics decorationMetrics(const QRawFont &font);

} // namespace tessaro
