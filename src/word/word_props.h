// Paragraph and run properties of WordprocessingML as sparse records: a field exists only where
// some level of formatting set it. Lengths are in twips, font sizes in half-points.
#pragma once

#include "word/borders.h"
#include "word/shared_optional.h"

#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace tessaro {

enum class TabAlign { Left, Center, Right, Decimal, Bar, Clear };
enum class TabLeader { None, Dot, Hyphen, Underscore, MiddleDot, Heavy };

struct TabStop {
  int pos = 0; // twips from the text area's left edge
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
  friend bool operator==(const TabStop &, const TabStop &) = default;
};

// A w:ptab: a tab to the left edge, the middle or the right edge of the text area (or of the
// paragraph's indents).
struct PositionalTab {
  TabAlign align = TabAlign::Left; // Left, Center or Right
  bool indent = false;             // relative to the indents rather than the margins
  TabLeader leader = TabLeader::None;
  friend bool operator==(const PositionalTab &, const PositionalTab &) = default;
};

// The fill of a w:shd, "#RRGGBB"; absent for "auto" or a malformed one.
std::optional<QString> shadingFill(pugi::xml_node shd);

// The kinds of w:tab's val, w:ptab's alignment and their leaders, as written.
TabAlign tabAlign(std::string_view val);
TabLeader tabLeader(std::string_view val);

// The stops of `under` with those of a higher level over them: a stop of `top` replaces, and a
// cleared one removes, the stop at its position. Sorted by position.
std::vector<TabStop> mergeTabs(std::vector<TabStop> under, const std::vector<TabStop> &top);

struct ParaProps {
  std::optional<QString> jc;
  std::optional<int> indL, indR, hang, first;
  std::optional<int> before, after, line;
  std::optional<QString> lineRule;
  // Word's automatic spacing before and after (as web pages space paragraphs): it replaces
  // `before` and `after` where it is on.
  std::optional<bool> beforeAuto, afterAuto;
  // No spacing between this paragraph and its neighbours of the same style.
  std::optional<bool> contextualSpacing;
  std::optional<QString> style; // w:pStyle; absent for the default paragraph style
  std::optional<bool> bidi;     // a right-to-left paragraph
  SharedOptional<BorderSet> borders; // w:pBdr
  std::optional<QString> shd;       // the paragraph's shading fill, "#RRGGBB"
  std::optional<int> ilvl;
  std::optional<QString> numId; // "0" switches numbering off
  std::optional<bool> pbb;      // page break before
  std::optional<std::vector<TabStop>> tabs; // cleared stops stay, to clear those below them
  // Kept on one page with the next paragraph; kept whole on one page; no single line of it
  // alone at the foot or the top of a page (on unless set off).
  std::optional<bool> keepNext, keepLines, widowControl;
  friend bool operator==(const ParaProps &, const ParaProps &) = default;
};

struct RunProps {
  std::optional<bool> b, i, strike, dstrike, caps, smallCaps, vanish;
  std::optional<bool> u;
  SharedOptional<QString> uVal;      // the underline's kind as written: single, double, wave…
  SharedOptional<QString> uColor;    // "#RRGGBB"
  SharedOptional<QString> shd;       // the run's shading fill, "#RRGGBB"
  std::optional<int> sz;            // half-points
  SharedOptional<QString> color;     // "#RRGGBB"
  SharedOptional<QString> va;        // superscript, subscript, baseline
  SharedOptional<QString> hl;        // highlight colour name
  SharedOptional<QString> font;      // typeface name
  SharedOptional<QString> fontTheme; // minorHAnsi, majorHAnsi, …
  std::optional<int> position;      // half-points raised (lowered when negative)
  std::optional<int> spacing;       // twips added after each character (taken when negative)
  std::optional<int> scale;         // width in percent
  std::optional<bool> rtl;          // right-to-left text, set in the complex-script font and size
  SharedOptional<QString> csFont;    // the complex-script typeface (w:rFonts w:cs)
  std::optional<int> szCs;          // the complex-script size, half-points
  friend bool operator==(const RunProps &, const RunProps &) = default;
};

// Read the children of a w:pPr / w:rPr (which may be null) over `o`, overwriting the fields that
// the element sets, and return the result. A length that is not a number reads as 0; a font size
// that is not a number clears `sz`.
ParaProps readPPr(pugi::xml_node e, ParaProps o = {});
RunProps readRPr(pugi::xml_node e, RunProps o = {});

} // namespace tessaro
