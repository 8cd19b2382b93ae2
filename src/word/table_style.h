// Table styles (w:style w:type="table"): what the style gives the whole table, and the
// conditional formats of its regions (header row, first column, bands…) that the table's
// w:tblLook switches on.
#pragma once

#include "word/borders.h"
#include "word/table_props.h"
#include "word/word_props.h"

#include <pugixml.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

struct StyleSheet;

// The regions a table style formats apart, lowest priority first: a cell in several takes each
// one's properties over those of the regions before it.
enum class TableRegion {
  WholeTable,
  Band1Vert,
  Band2Vert,
  Band1Horz,
  Band2Horz,
  FirstCol,
  LastCol,
  FirstRow,
  LastRow,
  NeCell,
  NwCell,
  SeCell,
  SwCell,
};
inline constexpr size_t TABLE_REGIONS = 13;

// What a region's format gives its cells.
struct RegionFormat {
  // Around the region and between its cells (w:tcBorders of the format): the region's top is the
  // top of its first row, insideH the lines between its rows…
  BorderSet borders;
  std::optional<QString> shd; // the cells' fill, "#RRGGBB"
  ParaProps p;                // over the document defaults, under the paragraph style
  RunProps r;
  std::optional<CellAlign> valign;
};

struct TableStyle {
  BorderSet borders;               // the table's (w:tblPr/w:tblBorders)
  std::optional<CellMargins> mar;  // the cells' (w:tblCellMar)
  std::optional<int> ind;          // twips (w:tblInd)
  std::optional<TableJc> jc;       // w:jc of the table
  int rowBand = 1, colBand = 1;    // rows and columns to a band
  std::array<std::optional<RegionFormat>, TABLE_REGIONS> regions;
};

// Which regions the table's w:tblLook switches on.
struct TableLook {
  bool firstRow = false, lastRow = false, firstCol = false, lastCol = false;
  bool hBand = true, vBand = true;
};

// A w:tblLook, in either of its forms (the attributes, or the older w:val bit mask).
TableLook readTableLook(pugi::xml_node look);

// The table style `id` with its basedOn chain applied, base first; the sheet's default table
// style when `id` is empty or unknown. Sets nothing for a sheet without table styles.
TableStyle readTableStyle(const StyleSheet &sheet, std::string_view id);

} // namespace tessaro
