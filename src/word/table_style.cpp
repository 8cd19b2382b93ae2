/*
 * Flattens a table style and its ancestors into one record, and decodes which regions a table
 * switches on. readTableStyle finds the style element, follows basedOn through parentOf into a
 * list, then walks that list from the furthest ancestor down, so a nearer style overwrites what
 * the ones before it gave. Region formats gather in one array indexed by TableRegion, and
 * readRegion hands the earlier result to readPPr and readRPr as their starting point.
 * readTableLook is independent of all this and needs no style.
 */
#include "word/table_style.h"

#include "core/limits.h"
#include "word/style_sheet.h"
#include "word/xml_access.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tessaro {
namespace {

// Matches the w:type of a w:tblStylePr; a type not listed here is skipped. The enum values serve
// as indexes into TableStyle::regions, so they must stay below TABLE_REGIONS.
constexpr std::pair<std::string_view, TableRegion> REGION_NAMES[] = {
    {"wholeTable", TableRegion::WholeTable}, {"band1Vert", TableRegion::Band1Vert},
    {"band2Vert", TableRegion::Band2Vert},   {"band1Horz", TableRegion::Band1Horz},
    {"band2Horz", TableRegion::Band2Horz},   {"firstCol", TableRegion::FirstCol},
    {"lastCol", TableRegion::LastCol},       {"firstRow", TableRegion::FirstRow},
    {"lastRow", TableRegion::LastRow},       {"neCell", TableRegion::NeCell},
    {"nwCell", TableRegion::NwCell},         {"seCell", TableRegion::SeCell},
    {"swCell", TableRegion::SwCell},
};

// A table style element by its id, and the default table style when the id names none.
pugi::xml_node styleNode(const StyleSheet &sheet, std::string_view id) {
  if (!sheet.part) {
    return {};
  }
  pugi::xml_node fallback;
  for (pugi::xml_node s : allNamed(*sheet.part, "style", W)) {
    if (std::string_view(wa(s, "type").value()) != "table") {
      continue;
    }
    // An exact id wins wherever it stands in the sheet; a default met earlier is only held until
    // the walk ends.
    if (!id.empty() && id == wa(s, "styleId").value()) {
      return s;
    }
    if (!fallback && std::string_view(wa(s, "default").value()) == "1") {
      fallback = s;
    }
  }
  return fallback;
}

// A table style element's basedOn parent among the sheet's table styles.
pugi::xml_node parentOf(const StyleSheet &sheet, pugi::xml_node style) {
  // Unlike styleNode, an unknown parent ends the chain instead of falling back to the default
  // style. sheet.part must be set, which holds because readTableStyle calls this only with a style
  // that styleNode found.
  const std::string_view based = wa(kid(style, "basedOn"), "val").value();
  if (based.empty()) {
    return {};
  }
  for (pugi::xml_node s : allNamed(*sheet.part, "style", W)) {
    if (based == wa(s, "styleId").value() && std::string_view(wa(s, "type").value()) == "table") {
      return s;
    }
  }
  return {};
}

// One format element (the style itself, or a w:tblStylePr) over what the chain gave before it.
void readRegion(pugi::xml_node format, std::optional<RegionFormat> &region) {
  // A region stays absent until some style in the chain formats it; later formats then build on
  // that record.
  if (!region) {
    region.emplace();
  }
  const pugi::xml_node tcPr = kid(format, "tcPr");
  overlay(region->borders, readBorders(kid(tcPr, "tcBorders")));
  if (const pugi::xml_node shd = kid(tcPr, "shd")) {
    // A fill such as "auto" clears the colour a base style gave; only a missing w:shd keeps it.
    region->shd = shadingFill(shd);
  }
  if (const std::optional<CellAlign> v = readCellAlign(kid(tcPr, "vAlign"))) {
    region->valign = v;
  }
  region->p = readPPr(kid(format, "pPr"), region->p);
  region->r = readRPr(kid(format, "rPr"), region->r);
}

} // namespace

TableLook readTableLook(pugi::xml_node look) {
  TableLook out;
  if (!look) {
    return out;
  }
  const auto flag = [&](std::string_view name, unsigned bit) {
    // A named attribute decides alone, even when it says off; the bit mask counts only where that
    // attribute is missing.
    if (const pugi::xml_attribute a = wa(look, name)) {
      const std::string_view v = a.value();
      return v == "1" || v == "true" || v == "on";
    }
    // The mask is hexadecimal: "04A0" is 0x400 + 0x80 + 0x20, so first row and first column are
    // on, column bands off and row bands on. A missing val reads as 0.
    const unsigned mask =
        static_cast<unsigned>(std::strtoul(wa(look, "val").value(), nullptr, 16));
    return (mask & bit) != 0;
  };
  out.firstRow = flag("firstRow", 0x20);
  out.lastRow = flag("lastRow", 0x40);
  out.firstCol = flag("firstColumn", 0x80);
  out.lastCol = flag("lastColumn", 0x100);
  out.hBand = !flag("noHBand", 0x200);
  out.vBand = !flag("noVBand", 0x400);
  return out;
}

TableStyle readTableStyle(const StyleSheet &sheet, std::string_view id) {
  TableStyle out;
  // The chain from the style up to its furthest ancestor, then read base first.
  std::vector<pugi::xml_node> chain;
  // With no style found the loop ends at once. The size is tested before each push, so the chain
  // holds at most STYLE_MAX_DEPTH + 1 styles.
  for (pugi::xml_node s = styleNode(sheet, id);
       s && chain.size() <= static_cast<size_t>(limits::STYLE_MAX_DEPTH); s = parentOf(sheet, s)) {
    if (std::find(chain.begin(), chain.end(), s) != chain.end()) {
      break; // a basedOn cycle
    }
    chain.push_back(s);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const pugi::xml_node style = *it;
    const pugi::xml_node tblPr = kid(style, "tblPr");
    overlay(out.borders, readBorders(kid(tblPr, "tblBorders")));
    if (const pugi::xml_node mar = kid(tblPr, "tblCellMar")) {
      // Margins merge per side: a base with left 100 and a derived style with only top 50 end up
      // with both.
      CellMargins m = out.mar.value_or(CellMargins{});
      overlay(m, readMargins(mar));
      out.mar = m;
    }
    if (const std::optional<int> ind = readIndent(kid(tblPr, "tblInd"))) {
      out.ind = ind;
    }
    if (const std::optional<TableJc> jc = readTableJc(kid(tblPr, "jc"))) {
      out.jc = jc;
    }
    if (const std::optional<double> n = num(wa(kid(tblPr, "tblStyleRowBandSize"), "val"))) {
      out.rowBand = std::clamp(static_cast<int>(*n), 1, 1000);
    }
    if (const std::optional<double> n = num(wa(kid(tblPr, "tblStyleColBandSize"), "val"))) {
      out.colBand = std::clamp(static_cast<int>(*n), 1, 1000);
    }
    // The style's own cell, paragraph and run properties format the whole table.
    readRegion(style, out.regions[static_cast<size_t>(TableRegion::WholeTable)]);
    // Read after the style's own properties, so a wholeTable format goes over them.
    for (pugi::xml_node format : kids(style, "tblStylePr")) {
      const std::string_view type = wa(format, "type").value();
      for (const auto &[name, region] : REGION_NAMES) {
        if (name == type) {
          readRegion(format, out.regions[static_cast<size_t>(region)]);
        }
      }
    }
  }
  return out;
}

} // namespace tessaro
