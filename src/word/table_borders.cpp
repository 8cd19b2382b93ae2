#include "word/table_borders.h"

#include <algorithm>

namespace tessaro {
namespace {

// Rows [r0, r1) and grid columns [c0, c1) that one region covers around a cell; the regions
// across whole rows end at each row's first and last cells.
struct Span {
  int r0, r1, c0, c1;
  bool wholeRows = false;
};

bool isRowRegion(TableRegion r) {
  return r == TableRegion::FirstRow || r == TableRegion::LastRow ||
         r == TableRegion::Band1Horz || r == TableRegion::Band2Horz;
}

bool isColumnRegion(TableRegion r) {
  return r == TableRegion::FirstCol || r == TableRegion::LastCol ||
         r == TableRegion::Band1Vert || r == TableRegion::Band2Vert;
}

// The rows of the body between the header and the last row, when their formats are on.
std::pair<int, int> bodyRows(const TableLook &look, const TableExtent &t) {
  return {look.firstRow ? 1 : 0, look.lastRow ? t.rows - 1 : t.rows};
}

Span spanOf(TableRegion region, const TableStyle &style, const TableLook &look,
            const TableExtent &t, const CellPlace &at) {
  if (region == TableRegion::WholeTable) {
    return {0, t.rows, 0, t.cols, true};
  }
  if (isRowRegion(region)) {
    if (region == TableRegion::Band1Horz || region == TableRegion::Band2Horz) {
      const int first = bodyRows(look, t).first;
      const int band0 = first + (at.row - first) / style.rowBand * style.rowBand;
      return {band0, std::min(band0 + style.rowBand, bodyRows(look, t).second), 0, t.cols, true};
    }
    return {at.row, at.row + 1, 0, t.cols, true};
  }
  if (isColumnRegion(region)) {
    return {0, t.rows, at.col0, at.col1};
  }
  return {at.row, at.row + 1, at.col0, at.col1}; // a corner cell
}

// Which band of `size` the `k`th of the banded items falls in: band 1, 2, 1, 2…
bool firstBand(int k, int size) { return (k / size) % 2 == 0; }

} // namespace

std::vector<TableRegion> cellRegions(const TableStyle &style, const TableLook &look,
                                     const TableExtent &table, const CellPlace &at) {
  std::vector<TableRegion> out{TableRegion::WholeTable};
  const auto [first, last] = bodyRows(look, table);
  const bool firstCell = at.index == 0, lastCell = at.index == at.rowCells - 1;
  const bool headerRow = look.firstRow && at.row == 0;
  const bool footerRow = look.lastRow && at.row == table.rows - 1 && table.rows > 1;
  const bool firstColumn = look.firstCol && firstCell;
  const bool lastColumn = look.lastCol && lastCell && at.rowCells > 1;
  if (look.vBand && !firstColumn && !lastColumn) {
    const int k = at.index - (look.firstCol ? 1 : 0);
    out.push_back(firstBand(k, style.colBand) ? TableRegion::Band1Vert : TableRegion::Band2Vert);
  }
  if (look.hBand && at.row >= first && at.row < last) {
    out.push_back(firstBand(at.row - first, style.rowBand) ? TableRegion::Band1Horz
                                                           : TableRegion::Band2Horz);
  }
  if (firstColumn) {
    out.push_back(TableRegion::FirstCol);
  }
  if (lastColumn) {
    out.push_back(TableRegion::LastCol);
  }
  if (headerRow) {
    out.push_back(TableRegion::FirstRow);
  }
  if (footerRow) {
    out.push_back(TableRegion::LastRow);
  }
  if (headerRow && lastColumn) {
    out.push_back(TableRegion::NeCell);
  }
  if (headerRow && firstColumn) {
    out.push_back(TableRegion::NwCell);
  }
  if (footerRow && lastColumn) {
    out.push_back(TableRegion::SeCell);
  }
  if (footerRow && firstColumn) {
    out.push_back(TableRegion::SwCell);
  }
  // Only the regions the style formats.
  std::erase_if(out, [&](TableRegion r) { return !style.regions[static_cast<size_t>(r)]; });
  return out;
}

BorderSet cellBorders(const TableStyle &style, const TableLook &look,
                      const std::vector<TableRegion> &regions, const TableExtent &table,
                      const CellPlace &at, const BorderSet &own) {
  BorderSet out;
  for (const TableRegion region : regions) {
    const BorderSet &b = style.regions[static_cast<size_t>(region)]->borders;
    const Span s = spanOf(region, style, look, table, at);
    BorderSet sides;
    sides.top = at.row == s.r0 ? b.top : b.insideH;
    sides.bottom = at.row == s.r1 - 1 ? b.bottom : b.insideH;
    const bool first = s.wholeRows ? at.index == 0 : at.col0 == s.c0;
    const bool last = s.wholeRows ? at.index == at.rowCells - 1 : at.col1 >= s.c1;
    sides.left = first ? b.left : b.insideV;
    sides.right = last ? b.right : b.insideV;
    overlay(out, sides);
  }
  BorderSet direct = own;
  direct.insideH.reset();
  direct.insideV.reset();
  overlay(out, direct);
  return out;
}

namespace {

// The heavier of two borders set on the same line: the wider, at equal widths the darker.
const Border &heavier(const Border &a, const Border &b) {
  if (a.drawn() != b.drawn()) {
    return a.drawn() ? a : b;
  }
  if (a.width != b.width) {
    return a.width > b.width ? a : b;
  }
  const auto darkness = [](const Border &x) {
    if (!x.color) {
      return 3 * 255; // auto: the text colour
    }
    const unsigned rgb = x.color->mid(1).toUInt(nullptr, 16);
    return 3 * 255 - static_cast<int>((rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff));
  };
  return darkness(b) > darkness(a) ? b : a;
}

// The line between two cells: the one set by a cell, or the heavier of two, else the table's.
Border between(const std::optional<Border> &a, const std::optional<Border> &b,
               const std::optional<Border> &table) {
  if (a && b) {
    return heavier(*a, *b);
  }
  if (a || b) {
    return a ? *a : *b;
  }
  return table.value_or(Border{});
}

} // namespace

std::vector<std::vector<CellEdges>>
resolveEdges(const std::vector<std::vector<std::pair<CellPlace, BorderSet>>> &cells,
             const BorderSet &table) {
  // The cell of a row that covers a grid column, if any; a row's cells stand in column order.
  const auto covering = [&](size_t row, int col) -> const BorderSet * {
    const auto &list = cells[row];
    auto it = std::upper_bound(list.begin(), list.end(), col,
                               [](int c, const auto &cell) { return c < cell.first.col0; });
    if (it == list.begin()) {
      return nullptr;
    }
    --it;
    return col < it->first.col1 ? &it->second : nullptr;
  };
  std::vector<std::vector<CellEdges>> out(cells.size());
  for (size_t r = 0; r < cells.size(); ++r) {
    const std::vector<std::pair<CellPlace, BorderSet>> &row = cells[r];
    out[r].resize(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
      const auto &[place, own] = row[i];
      CellEdges &e = out[r][i];
      const BorderSet *above = r > 0 ? covering(r - 1, place.col0) : nullptr;
      const BorderSet *below = r + 1 < cells.size() ? covering(r + 1, place.col0) : nullptr;
      e.top = above ? between(above->bottom, own.top, table.insideH)
                    : own.top.value_or(table.top.value_or(Border{}));
      e.bottom = below ? between(own.bottom, below->top, table.insideH)
                       : own.bottom.value_or(table.bottom.value_or(Border{}));
      e.left = i > 0 ? between(row[i - 1].second.right, own.left, table.insideV)
                     : own.left.value_or(table.left.value_or(Border{}));
      e.right = i + 1 < row.size() ? between(own.right, row[i + 1].second.left, table.insideV)
                                   : own.right.value_or(table.right.value_or(Border{}));
    }
  }
  return out;
}

} // namespace tessaro
