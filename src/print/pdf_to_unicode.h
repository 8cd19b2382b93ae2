// Corrections of the character maps (ToUnicode) in a PDF that Qt wrote, made in place: the file
// keeps its length and its offsets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tessaro {

// Qt maps each glyph back to the lowest code point its font maps to it, and CJK fonts give the
// Kangxi radicals the glyphs of the ideographs they stand for, so readers would take 人 for ⼈
// (U+2F08): each such radical becomes the ideograph it is compatible with.
void unifyRadicals(QByteArray &pdf);

// The characters of the glyphs of the fonts whose PostScript name begins with `prefix`, where
// they are private-use code points, become spaces.
void silenceFonts(QByteArray &pdf, QByteArrayView prefix);

} // namespace tessaro
