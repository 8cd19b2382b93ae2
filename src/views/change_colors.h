// The change colours and page furniture colours of the two themes, as plain values: the views
// draw with them, and the interface's theme tokens read the same values.
#pragma once

#include <QRgb>

namespace tessaro {

struct ThemeColor {
  QRgb light;
  QRgb dark;
  QRgb of(bool darkTheme) const { return darkTheme ? dark : light; }
};

inline constexpr ThemeColor OLD_COLOR{0xFFD7263D, 0xFFFF5468};
inline constexpr ThemeColor NEW_COLOR{0xFF0E9F6E, 0xFF2BD49A};
inline constexpr ThemeColor MOVE_COLOR{0xFFC07D10, 0xFFF2A93B};
inline constexpr ThemeColor FAINT_COLOR{0xFF8A93A5, 0xFF6F7A90};
// The paper shadow's colour; its two layers are drawn at 8 % and 22 % (light) or 40 % and 60 %
// (dark) of it.
inline constexpr ThemeColor SHADOW_COLOR{0xFF1A2233, 0xFF000000};

inline constexpr QRgb PAGE_TEXT = 0xFF111111;
inline constexpr QRgb TABLE_BORDER = 0xFF9AA3B2;
inline constexpr QRgb STRIPE_LIGHT = 0xFFEEF0F4;
inline constexpr QRgb STRIPE_DARK = 0xFFE2E6EC;

} // namespace tessaro
