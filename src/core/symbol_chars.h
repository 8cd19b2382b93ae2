// Symbol fonts (Symbol, Wingdings) address their glyphs through private-use code points
// U+F020–U+F0FF: Word writes list bullets that way and PDF writers keep them in the text. Both
// readers show such a character as the Unicode character it stands for, so the same bullet
// compares equal in a Word file and in its PDF.
#pragma once

#include <optional>

namespace tessaro {

// The character that the symbol-font code `c` draws, for the codes lists use; none for any other.
std::optional<char16_t> symbolFontChar(char16_t c);

} // namespace tessaro
