#include "word/borders.h"

#include "word/xml_access.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tessaro {
namespace {

// A line's width as Word allows it: w:sz runs from 2 to 96 eighths of a point.
constexpr double LINE_MIN_PT = 0.25, LINE_MAX_PT = 12;
// Word ignores distances from the text beyond 31 points.
constexpr double SPACE_MAX_PT = 31;

struct StyleOf {
  std::string_view val;
  BorderStyle style;
  double lines; // the border's width in line widths: its lines and the gaps between them
};

// The values Word writes; others (the art borders) draw as a single line.
constexpr StyleOf STYLES[] = {
    {"nil", BorderStyle::None, 0},
    {"none", BorderStyle::None, 0},
    {"single", BorderStyle::Single, 1},
    {"thick", BorderStyle::Single, 1},
    {"double", BorderStyle::Double, 3},
    {"dotted", BorderStyle::Dotted, 1},
    {"dashed", BorderStyle::Dashed, 1},
    {"dashSmallGap", BorderStyle::Dashed, 1},
    {"dotDash", BorderStyle::DotDash, 1},
    {"dashDotStroked", BorderStyle::DotDash, 1},
    {"dotDotDash", BorderStyle::DotDotDash, 1},
    {"triple", BorderStyle::Triple, 5},
    {"thinThickSmallGap", BorderStyle::Double, 3},
    {"thickThinSmallGap", BorderStyle::Double, 3},
    {"thinThickThinSmallGap", BorderStyle::Triple, 5},
    {"thinThickMediumGap", BorderStyle::Double, 3},
    {"thickThinMediumGap", BorderStyle::Double, 3},
    {"thinThickThinMediumGap", BorderStyle::Triple, 5},
    {"thinThickLargeGap", BorderStyle::Double, 3},
    {"thickThinLargeGap", BorderStyle::Double, 3},
    {"thinThickThinLargeGap", BorderStyle::Triple, 5},
};

std::optional<QString> hexColor(std::string_view v) {
  if (v.size() != 6 ||
      !std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt; // "auto", or nothing Word would write
  }
  return QLatin1Char('#') + QString::fromLatin1(v.data(), 6).toUpper();
}

} // namespace

std::optional<Border> readBorder(pugi::xml_node side) {
  if (!side) {
    return std::nullopt;
  }
  Border b;
  const std::string_view val = wa(side, "val").value();
  b.style = BorderStyle::Single;
  double lines = 1;
  for (const StyleOf &s : STYLES) {
    if (s.val == val) {
      b.style = s.style;
      lines = s.lines;
    }
  }
  if (val.empty()) {
    b.style = BorderStyle::None; // w:val is required: a side without one says nothing drawable
  }
  if (b.style == BorderStyle::None) {
    return b;
  }
  const double sz = num(wa(side, "sz")).value_or(0) / 8;
  b.width = std::clamp(sz, LINE_MIN_PT, LINE_MAX_PT) * lines;
  b.color = hexColor(wa(side, "color").value());
  b.space = std::clamp(num(wa(side, "space")).value_or(0), 0.0, SPACE_MAX_PT);
  return b;
}

BorderSet readBorders(pugi::xml_node borders, bool rtl) {
  BorderSet s;
  if (!borders) {
    return s;
  }
  s.top = readBorder(kid(borders, "top"));
  s.bottom = readBorder(kid(borders, "bottom"));
  s.left = readBorder(kid(borders, "left"));
  s.right = readBorder(kid(borders, "right"));
  s.insideH = readBorder(kid(borders, "insideH"));
  s.insideV = readBorder(kid(borders, "insideV"));
  if (const std::optional<Border> start = readBorder(kid(borders, "start"))) {
    (rtl ? s.right : s.left) = start;
  }
  if (const std::optional<Border> end = readBorder(kid(borders, "end"))) {
    (rtl ? s.left : s.right) = end;
  }
  return s;
}

void overlay(BorderSet &base, const BorderSet &over) {
  for (auto side : {&BorderSet::top, &BorderSet::left, &BorderSet::bottom, &BorderSet::right,
                    &BorderSet::insideH, &BorderSet::insideV}) {
    if (over.*side) {
      base.*side = over.*side;
    }
  }
}

} // namespace tessaro
