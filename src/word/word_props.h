// Paragraph and run properties of WordprocessingML as sparse records: a field exists only where
// some level of formatting set it. Lengths are in twips, font sizes in half-points.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <optional>

namespace tessaro {

struct ParaProps {
  std::optional<QString> jc;
  std::optional<int> indL, indR, hang, first;
  std::optional<int> before, after, line;
  std::optional<QString> lineRule;
  std::optional<int> ilvl;
  std::optional<QString> numId; // "0" switches numbering off
  std::optional<bool> pbb;      // page break before
  // Kept on one page with the next paragraph; kept whole on one page; no single line of it
  // alone at the foot or the top of a page (on unless set off).
  std::optional<bool> keepNext, keepLines, widowControl;
  friend bool operator==(const ParaProps &, const ParaProps &) = default;
};

struct RunProps {
  std::optional<bool> b, i, strike, dstrike, caps, smallCaps, vanish;
  std::optional<bool> u;
  std::optional<QString> uVal;      // the underline's kind as written: single, double, wave…
  std::optional<QString> uColor;    // "#RRGGBB"
  std::optional<QString> shd;       // the run's shading fill, "#RRGGBB"
  std::optional<int> sz;            // half-points
  std::optional<QString> color;     // "#RRGGBB"
  std::optional<QString> va;        // superscript, subscript, baseline
  std::optional<QString> hl;        // highlight colour name
  std::optional<QString> font;      // typeface name
  std::optional<QString> fontTheme; // minorHAnsi, majorHAnsi, …
  friend bool operator==(const RunProps &, const RunProps &) = default;
};

// Read the children of a w:pPr / w:rPr (which may be null) over `o`, overwriting the fields that
// the element sets, and return the result. A length that is not a number reads as 0; a font size
// that is not a number clears `sz`.
ParaProps readPPr(pugi::xml_node e, ParaProps o = {});
RunProps readRPr(pugi::xml_node e, RunProps o = {});

} // namespace tessaro
