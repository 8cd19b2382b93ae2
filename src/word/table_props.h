// Table properties as a Word file sets them: widths, cell margins, alignment, and the borders a
// cell draws once the table's, its style's and its neighbours' have been weighed.
#pragma once

#include "word/borders.h"

#include <pugixml.hpp>

#include <optional>

namespace tessaro {

enum class WidthUnit { Auto, Twips, Pct };

// A w:tblW or w:tcW.
struct TableWidth {
  WidthUnit unit = WidthUnit::Auto;
  double v = 0; // twips, or the part of the available width (1 for all of it)
};

// Space between a cell's edges and its text, in twips.
struct CellMargins {
  std::optional<int> top, left, bottom, right;
};

enum class CellAlign { Top, Center, Bottom };
enum class TableJc { Left, Center, Right };

// The borders a cell draws on its four sides; style None where it draws none.
struct CellEdges {
  Border top, left, bottom, right;
};

// A w:tblW or w:tcW; absent for a null one, auto for "auto", "nil"
// or anything unreadable.
std::optional<TableWidth> readWidth(pugi::xml_node w);
// A w:tblInd in twips, which may be negative; absent for a null or unreadable one.
std::optional<int> readIndent(pugi::xml_node ind);
// A w:tblCellMar or w:tcMar (w:start and w:end as left and right).
CellMargins readMargins(pugi::xml_node mar);
// `over`'s set sides replace those of `base`.
void overlay(CellMargins &base, const CellMargins &over);
std::optional<CellAlign> readCellAlign(pugi::xml_node vAlign);
std::optional<TableJc> readTableJc(pugi::xml_node jc);

} // namespace tessaro
