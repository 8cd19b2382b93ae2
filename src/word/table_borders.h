// The borders each cell of a table draws, weighed as Word weighs them: the cell's own
// (w:tcBorders) over its style regions' over the table's (w:tblBorders and its style's), and
// where two cells meet with borders of their own, the heavier one.
#pragma once

#include "word/table_props.h"
#include "word/table_style.h"

#include <vector>

namespace tessaro {

// Where a cell stands in its table's grid.
struct CellPlace {
  int row = 0;
  int col0 = 0, col1 = 1; // grid columns covered, end exclusive
  int index = 0;          // among its row's cells
  int rowCells = 1;       // cells of its row
};

// The table's size in the grid, for the style regions.
struct TableExtent {
  int rows = 1, cols = 1;
};

// The regions of `style` that format the cell at `at` under `look`, lowest priority first.
std::vector<TableRegion> cellRegions(const TableStyle &style, const TableLook &look,
                                     const TableExtent &table, const CellPlace &at);

// What the cell's regions give its four sides (their outlines and the lines inside them, by
// where the cell stands in each), `own` over them; unset sides are left to the table.
BorderSet cellBorders(const TableStyle &style, const TableLook &look,
                      const std::vector<TableRegion> &regions, const TableExtent &table,
                      const CellPlace &at, const BorderSet &own);

// The drawn sides of every cell: `cells` holds each row's cells' places and cell-level sides
// (from cellBorders); a side left unset takes the table's outer side or the line inside it.
std::vector<std::vector<CellEdges>>
resolveEdges(const std::vector<std::vector<std::pair<CellPlace, BorderSet>>> &cells,
             const BorderSet &table);

} // namespace tessaro
