// Borders as Word writes them, for tables (w:tblBorders, w:tcBorders) and paragraphs (w:pBdr):
// each side's line style, width, colour and distance from the text.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <optional>

namespace tessaro {

// How a border line is drawn. Word's many w:val values come down to these; the art borders, the
// waves and the 3-D ones draw as a single line, the thin-thick pairs as a double one.
enum class BorderStyle { None, Single, Double, Triple, Dotted, Dashed, DotDash, DotDotDash };

struct Border {
  BorderStyle style = BorderStyle::None;
  double width = 0;             // points, all lines of the border together (w:sz in eighths)
  std::optional<QString> color; // "#RRGGBB"; absent for "auto", the text colour
  double space = 0;             // points between the border and the text (w:space)
  bool drawn() const { return style != BorderStyle::None && width > 0; }
  friend bool operator==(const Border &, const Border &) = default;
};

// The sides of a box. A side left unset takes what the level below gives (a table style under
// the table, the table under its cell); a side set to "none" or "nil" removes it.
struct BorderSet {
  std::optional<Border> top, left, bottom, right;
  std::optional<Border> insideH, insideV; // between the rows and the columns of a table or of
                                          // paragraphs bordered together
  friend bool operator==(const BorderSet &, const BorderSet &) = default;
};

// One border element (w:top, w:bottom…): absent for a null node.
std::optional<Border> readBorder(pugi::xml_node side);
// The sides of a w:tblBorders, w:tcBorders or w:pBdr element; w:start and w:end stand for the
// left and right (the right and left when `rtl`), and win over them.
BorderSet readBorders(pugi::xml_node borders, bool rtl = false);
// `over`'s set sides replace those of `base`.
void overlay(BorderSet &base, const BorderSet &over);

} // namespace tessaro
