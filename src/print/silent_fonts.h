// Copies of document fonts whose glyphs stand for no characters, for the glyphs of shaped text
// that Qt's PDF writer would map back to the wrong ones. A copy keeps the font's outlines and
// metrics under a name of its own, so the glyphs stay glyphs of an embedded font (a small file,
// drawn as the original is). Its character map gives each glyph a private-use code point, and the
// saved file's maps make those spaces (`silenceFonts` with SILENT_PREFIX): readers take no
// letters from the glyphs.
#pragma once

#include <QRawFont>

namespace tessaro {

// The copies' PostScript names begin with it.
inline constexpr char SILENT_PREFIX[] = "TessaroGlyphs";

// The copy of `font` at its pixel size; invalid where the font cannot be copied (outlines that
// are not TrueType, too many glyphs), and the glyphs are then drawn as outlines.
QRawFont silentCopy(const QRawFont &font);

} // namespace tessaro
