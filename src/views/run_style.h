// The look of a Word run inside its paragraph, and the highlight colours.
#pragma once

#include "word/word_props.h"

#include <QColor>
#include <QStringList>

#include <optional>

namespace tessaro {

enum class Shift { None, Super, Sub };

// How an underline or a strike is drawn.
enum class Stroke { Solid, Dotted, Dashed, LongDashed, DotDash, DotDotDash, Wavy, Dots };

struct LinePattern {
  Stroke stroke = Stroke::Solid;
  bool heavy = false;   // twice the font's line thickness
  bool doubled = false; // two thin lines
  bool wordsOnly = false; // not under the spaces between words
  friend bool operator==(const LinePattern &, const LinePattern &) = default;
};

// The underline of a w:u value ("single", "double", "wave"…); none for "none" or an unknown one.
std::optional<LinePattern> underlinePattern(const QString &val);

// What a run needs beyond its paragraph's style; all defaults mean "as the paragraph".
struct RunStyle {
  std::optional<QStringList> font; // a font stack
  std::optional<double> pt;        // size in points
  bool bold = false, italic = false;
  std::optional<LinePattern> underline, strike;
  std::optional<QColor> underlineColor;
  bool caps = false, smallCaps = false;
  std::optional<QColor> color;
  Shift shift = Shift::None; // raised or lowered at 0.68 of the paragraph's size
  double raise = 0;          // points the baseline is raised by (lowered when negative)
  double letterSpacing = 0;  // points added after each character
  int scale = 100;           // width in percent
  std::optional<QColor> background;
  bool empty() const;
  friend bool operator==(const RunStyle &, const RunStyle &) = default;
};

// The style of a run with properties `r` in a paragraph whose properties are `base`.
RunStyle runCss(const RunProps &r, const RunProps &base);

struct Highlight {
  const char16_t *name; // w:highlight value
  QRgb color;
};

// The highlight colours; the other names (black, white, the dark colours) draw none.
inline constexpr Highlight HL[] = {
    {u"yellow", 0xFFFFF59D},    {u"green", 0xFFB9F6CA},    {u"cyan", 0xFFB2EBF2},
    {u"magenta", 0xFFF8BBD0},   {u"blue", 0xFFBBDEFB},     {u"red", 0xFFFFCDD2},
    {u"lightGray", 0xFFE0E0E0}, {u"darkGray", 0xFF9E9E9E},
};

std::optional<QColor> highlightColor(const QString &name);

} // namespace tessaro
