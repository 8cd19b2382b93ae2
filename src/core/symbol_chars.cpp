#include "core/symbol_chars.h"

namespace tessaro {

std::optional<char16_t> symbolFontChar(char16_t c) {
  switch (c) {
  case 0xF0B7: // Symbol: bullet
    return u'\u2022';
  case 0xF06C: // Wingdings: black circle
    return u'\u25CF';
  case 0xF0A7: // Wingdings: small square
    return u'\u25AA';
  case 0xF0D8: // Wingdings: arrowhead
    return u'\u27A2';
  case 0xF0FC: // Wingdings: check mark
    return u'\u2713';
  case 0xF076: // Wingdings: diamond of four
    return u'\u2756';
  case 0xF0E8: // Wingdings: heavy arrow
    return u'\u2794';
  default:
    return std::nullopt;
  }
}

} // namespace tessaro
