// The character maps in a PDF that Qt wrote. Qt maps each glyph back to the lowest code point its
// font maps to it, and CJK fonts give the Kangxi radicals the glyphs of the ideographs they stand
// for, so readers would take 人 for ⼈ (U+2F08). The maps are corrected in place, each such
// radical to the ideograph it is compatible with; the file keeps its length and its offsets.
#pragma once

#include <QByteArray>

namespace tessaro {

void unifyRadicals(QByteArray &pdf);

} // namespace tessaro
