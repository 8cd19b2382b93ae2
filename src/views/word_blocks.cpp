// Word blocks: paragraphs stacked in containers, tables with automatic column widths and merged
// borders.
#include "views/word_layout_p.h"

#include "core/limits.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace tessaro {

struct TableShape;

// Either `para` or `table` is set: code that finds no `para` dereferences `table` unchecked.
struct BlockShape {
  std::shared_ptr<ParaShape> para;
  std::shared_ptr<TableShape> table;
  std::optional<double> minW, maxW; // measured once, for the tables that hold the block
};

// A cell's shaped blocks beside what the file sets for it, which is read where it is used: a
// long table has hundreds of thousands of cells.
struct CellShape {
  const TableCell *cell = nullptr;
  std::vector<std::shared_ptr<BlockShape>> blocks;
  int span = 1; // within the limit
  const CellEdges &edges() const { return cell->borders; }
  // The cell's margins in px.
  double padL() const { return cell->mar.left.value_or(0) / TW; }
  double padT() const { return cell->mar.top.value_or(0) / TW; }
  double padR() const { return cell->mar.right.value_or(0) / TW; }
  double padB() const { return cell->mar.bottom.value_or(0) / TW; }
};

struct TableShape {
  const TableBlock *source = nullptr;
  int depth = 1; // of nesting
  // The cells' blocks are shaped a row at a time, just before the row is measured or placed,
  // and let go once it is: the table is laid out once, and the shaped text of a long table's
  // cells would otherwise all be held at once.
  bool byRow = false;
  std::vector<std::vector<CellShape>> rows;
  std::vector<RowProps> rowProps;
  int cols = 1;
  std::vector<double> grid; // the document's column widths in px, when it gives one per column
  std::optional<std::pair<std::vector<double>, std::vector<double>>> widths; // column min, max
  TableWidth w;
  bool fixed = false;
  double ind = 0; // px
  TableJc jc = TableJc::Left;
};

namespace {

// The paragraphs of `blocks` and of all the tables in them, in reading order, without recursion
// (the nesting comes from the file).
std::vector<std::shared_ptr<BlockShape>> shapeFlattened(LayoutContext &ctx,
                                                        const std::vector<Block> &blocks) {
  std::vector<std::shared_ptr<BlockShape>> out;
  std::vector<std::pair<const std::vector<Block> *, size_t>> todo{{&blocks, 0}};
  while (!todo.empty()) {
    auto &[list, next] = todo.back();
    if (next == list->size()) {
      todo.pop_back();
      continue;
    }
    const Block &b = (*list)[next++];
    if (const auto *p = std::get_if<ParagraphBlock>(&b)) {
      auto shape = std::make_shared<BlockShape>();
      shape->para = shapeParagraph(ctx, *p, false);
      out.push_back(std::move(shape));
      continue;
    }
    const TableBlock &t = std::get<TableBlock>(b);
    // The last cell goes on first, so that the first is read first.
    for (auto row = t.rows.rbegin(); row != t.rows.rend(); ++row) {
      for (auto cell = row->rbegin(); cell != row->rend(); ++cell) {
        todo.emplace_back(&cell->blocks, 0);
      }
    }
  }
  return out;
}

// Shapes the blocks of row `r`'s cells. Past the nesting limit a cell's tables give up their
// grid: their paragraphs are laid out one after the other, so that every word is still drawn.
void shapeRow(LayoutContext &ctx, TableShape &t, size_t r) {
  const std::vector<TableCell> &cells = t.source->rows[r];
  for (size_t i = 0; i < cells.size(); ++i) {
    t.rows[r][i].blocks = t.depth <= limits::LAYOUT_MAX_TABLE_DEPTH
                              ? shapeBlocks(ctx, cells[i].blocks, t.depth)
                              : shapeFlattened(ctx, cells[i].blocks);
  }
}

void releaseRow(TableShape &t, size_t r) {
  for (CellShape &c : t.rows[r]) {
    c.blocks = {};
  }
}

std::shared_ptr<TableShape> shapeTable(LayoutContext &ctx, const TableBlock &t, int depth,
                                       bool byRow) {
  auto shape = std::make_shared<TableShape>();
  shape->source = &t;
  shape->depth = depth;
  shape->byRow = byRow;
  shape->rowProps = t.rowProps;
  shape->rowProps.resize(t.rows.size());
  for (const int tw : t.grid) {
    shape->grid.push_back(tw / TW);
  }
  shape->w = t.w;
  shape->fixed = t.fixed;
  shape->ind = t.ind / TW;
  shape->jc = t.jc;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    std::vector<CellShape> cells;
    int cols = shape->rowProps[r].gridBefore;
    for (const TableCell &cell : t.rows[r]) {
      CellShape c;
      c.cell = &cell;
      c.span = std::clamp(cell.span, 1, limits::TABLE_MAX_SPAN);
      cols += c.span;
      cells.push_back(std::move(c));
    }
    shape->cols = std::max(shape->cols, cols + shape->rowProps[r].gridAfter);
    shape->rows.push_back(std::move(cells));
    if (!byRow) {
      shapeRow(ctx, *shape, r);
    }
  }
  return shape;
}

double blockWidth(LayoutContext &ctx, BlockShape &b, bool widest);

constexpr double PX_PER_PT = 20 / TW;

// How much room a border takes across its line, in px.
double drawnWidth(const Border &b) { return b.drawn() ? b.width * PX_PER_PT : 0; }

// A cell's first grid column: its row's empty columns, then its neighbours'.
template <typename F> void forEachPlaced(const TableShape &t, size_t r, F &&f) {
  size_t col = static_cast<size_t>(t.rowProps[r].gridBefore);
  for (const CellShape &c : t.rows[r]) {
    f(c, col);
    col += static_cast<size_t>(c.span);
  }
}

// The narrowest and widest widths of each cell, with its margins and half its side borders.
std::vector<std::vector<std::pair<double, double>>> cellExtents(LayoutContext &ctx,
                                                                TableShape &t) {
  std::vector<std::vector<std::pair<double, double>>> out(t.rows.size());
  // A table shaped row by row is shaped once more to be measured: nothing of that pass stays.
  const MarkCursor cursor = ctx.cursor;
  const size_t fragments = ctx.fragments.size();
  for (size_t r = 0; r < t.rows.size(); ++r) {
    if (t.byRow) {
      shapeRow(ctx, t, r);
    }
    for (const CellShape &c : t.rows[r]) {
      double mn = 0, mx = 0;
      for (const auto &b : c.blocks) {
        mn = std::max(mn, blockWidth(ctx, *b, false));
        mx = std::max(mx, blockWidth(ctx, *b, true));
      }
      const double pad =
          c.padL() + c.padR() + (drawnWidth(c.edges().left) + drawnWidth(c.edges().right)) / 2;
      out[r].emplace_back(mn + pad, mx + pad);
    }
    if (t.byRow) {
      releaseRow(t, r);
      ctx.fragments.resize(fragments);
    }
  }
  ctx.cursor = cursor;
  return out;
}

// The narrowest and widest widths of each grid column, from the cells' content.
const std::pair<std::vector<double>, std::vector<double>> &columnWidths(LayoutContext &ctx,
                                                                        TableShape &t) {
  if (t.widths) {
    return *t.widths;
  }
  const size_t n = static_cast<size_t>(t.cols);
  std::vector<double> lo(n, 0), hi(n, 0);
  const std::vector<std::vector<std::pair<double, double>>> extents = cellExtents(ctx, t);
  // Single cells first, then the spanning ones widen the columns they cover where needed.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t r = 0; r < t.rows.size(); ++r) {
      size_t i = 0;
      forEachPlaced(t, r, [&](const CellShape &c, size_t col) {
        const auto [mn, mx] = extents[r][i++];
        const size_t span = static_cast<size_t>(c.span);
        if ((span == 1) != (pass == 0) || col + span > n) {
          return;
        }
        const double haveLo = std::accumulate(lo.begin() + col, lo.begin() + col + span, 0.0);
        const double haveHi = std::accumulate(hi.begin() + col, hi.begin() + col + span, 0.0);
        for (size_t k = col; k < col + span; ++k) {
          lo[k] += std::max(0.0, mn - haveLo) / span;
          hi[k] += std::max(0.0, mx - haveHi) / span;
        }
      });
    }
  }
  for (size_t k = 0; k < n; ++k) {
    hi[k] = std::max(hi[k], lo[k]);
  }
  t.widths = std::pair(std::move(lo), std::move(hi));
  return *t.widths;
}

// The narrowest (`widest` false) or widest width of a block, measured once.
double blockWidth(LayoutContext &ctx, BlockShape &b, bool widest) {
  std::optional<double> &known = widest ? b.maxW : b.minW;
  if (!known) {
    if (b.para) {
      known = widest ? maxWidth(*b.para) : minWidth(*b.para);
    } else {
      const auto &columns = columnWidths(ctx, *b.table);
      const auto &w = widest ? columns.second : columns.first;
      known = std::accumulate(w.begin(), w.end(), 0.0);
    }
  }
  return *known;
}

// Column widths filling `width`: the widest widths when they fit, else between the narrowest
// and the widest in proportion to what each column could use, else the narrowest squeezed.
std::vector<double> fitColumns(LayoutContext &ctx, TableShape &t, double width) {
  const auto &[lo, hi] = columnWidths(ctx, t);
  const double sumLo = std::accumulate(lo.begin(), lo.end(), 0.0);
  const double sumHi = std::accumulate(hi.begin(), hi.end(), 0.0);
  std::vector<double> w(lo.size());
  for (size_t k = 0; k < w.size(); ++k) {
    if (sumHi <= width) {
      w[k] = hi[k] + (width - sumHi) * (sumHi > 0 ? hi[k] / sumHi : 1.0 / w.size());
    } else if (sumLo <= width) {
      w[k] = lo[k] + (width - sumLo) * (hi[k] - lo[k]) / (sumHi - sumLo);
    } else {
      w[k] = lo[k] * width / sumLo;
    }
  }
  return w;
}

// A width set in the file at `width` available: twips, or a part of it.
std::optional<double> setWidth(const TableWidth &w, double width) {
  switch (w.unit) {
  case WidthUnit::Twips:
    return w.v / TW;
  case WidthUnit::Pct:
    return w.v * width;
  case WidthUnit::Auto:
    break;
  }
  return std::nullopt;
}

// The widths the cells set for single columns, when they set one for every column.
std::optional<std::vector<double>> cellWidths(const TableShape &t, double width) {
  std::vector<std::optional<double>> w(static_cast<size_t>(t.cols));
  for (size_t r = 0; r < t.rows.size(); ++r) {
    forEachPlaced(t, r, [&](const CellShape &c, size_t col) {
      if (c.span == 1 && col < w.size() && !w[col]) {
        w[col] = setWidth(c.cell->w, width);
      }
    });
  }
  std::vector<double> out;
  for (const std::optional<double> &v : w) {
    if (!v || !(*v > 0)) {
      return std::nullopt;
    }
    out.push_back(*v);
  }
  return out;
}

// The table's columns at `width` available: the document's grid, else the cells' widths, else
// widths from the content across the table's own width or all of `width`. An autofit table
// wider than `width` is narrowed to it; a fixed one keeps its widths.
std::vector<double> columns(LayoutContext &ctx, TableShape &t, double width) {
  std::vector<double> w;
  const double gridSum = std::accumulate(t.grid.begin(), t.grid.end(), 0.0);
  if (t.grid.size() == static_cast<size_t>(t.cols) && gridSum > 1) {
    w = t.grid;
  } else if (std::optional<std::vector<double>> cells = cellWidths(t, width)) {
    w = std::move(*cells);
  } else {
    const std::optional<double> own = setWidth(t.w, width);
    w = fitColumns(ctx, t, own && *own > 1 ? std::min(*own, width) : width);
  }
  const double sum = std::accumulate(w.begin(), w.end(), 0.0);
  if (sum > width && !t.fixed) {
    for (double &v : w) {
      v *= width / sum;
    }
  }
  return w;
}

// Where the table's left edge stands in its box.
double tableLeft(const TableShape &t, double tableWidth, double width) {
  switch (t.jc) {
  case TableJc::Center:
    return (width - tableWidth) / 2;
  case TableJc::Right:
    return width - tableWidth;
  case TableJc::Left:
    break;
  }
  return t.ind;
}

// A cell being laid out: its content and where it stands.
struct PlacedCell {
  const CellShape *cell;
  std::shared_ptr<WordBox> content;
  double x0, x1;          // its edges
  double inL;             // from its left edge to its margin: half the left border
  size_t col;
  bool openBelow = false; // the row below continues its vertical merge
  bool openAbove = false; // continues the one above
};

// A vertical merge still open: its first cell, laid out, and where its content begins.
struct OpenMerge {
  PlacedCell first;
  double top = 0, contentTop = 0;
};

// Which grid columns of a row have a cell, and which a cell that continues a vertical merge;
// one more for cells past the grid.
struct RowCover {
  std::vector<bool> covered, continued;
};

RowCover rowCover(const TableShape &t, size_t r, size_t cols) {
  RowCover out{std::vector<bool>(cols + 1, false), std::vector<bool>(cols + 1, false)};
  if (r < t.rows.size()) {
    forEachPlaced(t, r, [&](const CellShape &c, size_t col) {
      const size_t first = std::min(col, cols), end = std::min(col + c.span, cols + 1);
      out.continued[first] = c.cell->cont;
      for (size_t k = first; k < std::max(end, first + 1); ++k) {
        out.covered[k] = true;
      }
    });
  }
  return out;
}

void addRule(WordBox &box, const Border &b, QLineF line) {
  if (b.drawn()) {
    box.rules.push_back({line, drawnWidth(b),
                         b.color ? QColor::fromString(*b.color) : QColor(), b.style});
  }
}

// Fills the cell's space [top, bottom) and places its content from `contentTop` by its vertical
// alignment, the room left above `contentBottom`.
void placeContent(LayoutContext &ctx, WordBox &box, const PlacedCell &p, double top,
                  double contentTop, double bottom, double contentBottom) {
  const CellShape &c = *p.cell;
  const double room = contentBottom - contentTop - c.padB() - p.content->h;
  const double shift = c.cell->valign == CellAlign::Center   ? std::max(0.0, room / 2)
                       : c.cell->valign == CellAlign::Bottom ? std::max(0.0, room)
                                                       : 0;
  if (const std::optional<QColor> shade = colorOf(c.cell->shd)) {
    box.fills.push_back({QRectF(p.x0, top, p.x1 - p.x0, bottom - top), *shade});
  }
  embed(ctx, box, *p.content, QPointF(p.x0 + p.inL + c.padL(), contentTop + shift));
}

// Rows stacked as the file sets them: each row as tall as its tallest cell with the line above
// it (or the height the row sets), the table's last line under the last row; a cell's text
// inside its margins and half its side borders. A vertical merge is one cell across its rows.
std::shared_ptr<WordBox> flowTable(LayoutContext &ctx, TableShape &t, double width) {
  const std::vector<double> w = columns(ctx, t, width);
  const double tableWidth = std::accumulate(w.begin(), w.end(), 0.0);
  std::vector<double> x(w.size() + 1, tableLeft(t, tableWidth, width));
  for (size_t k = 1; k < x.size(); ++k) {
    x[k] = x[k - 1] + w[k - 1];
  }
  auto box = std::make_shared<WordBox>();
  box->w = width;
  box->hasText = true;
  std::map<size_t, OpenMerge> merges; // by first grid column
  double y = 0;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    const bool lastRow = r + 1 == t.rows.size();
    const RowCover below = rowCover(t, r + 1, w.size());
    const std::vector<bool> &contBelow = below.continued;
    double topW = 0, bottomW = 0;
    for (const CellShape &c : t.rows[r]) {
      topW = std::max(topW, c.cell->cont ? 0.0 : drawnWidth(c.edges().top));
      bottomW = std::max(bottomW, lastRow ? drawnWidth(c.edges().bottom) : 0.0);
    }
    if (t.byRow) {
      shapeRow(ctx, t, r);
    }
    std::vector<PlacedCell> placed;
    double rowH = topW;
    forEachPlaced(t, r, [&](const CellShape &c, size_t col) {
      const size_t first = std::min(col, w.size()), end = std::min(col + c.span, w.size());
      PlacedCell p{&c, nullptr, x[first], x[end], drawnWidth(c.edges().left) / 2, col,
                   contBelow[first], c.cell->cont};
      const double inner = p.x1 - p.x0 - p.inL - drawnWidth(c.edges().right) / 2;
      p.content = flowStack(ctx, c.blocks, std::max(1.0, inner - c.padL() - c.padR()));
      if (!p.openBelow) {
        const auto merge = merges.find(col);
        // The last row of a merge holds what the merge's first cell needs below the rows
        // before.
        const double need = p.openAbove && merge != merges.end()
                                ? merge->second.contentTop - y + merge->second.first.content->h + c.padB()
                                : topW + c.padT() + p.content->h + c.padB();
        rowH = std::max(rowH, need);
      }
      placed.push_back(std::move(p));
    });
    rowH += bottomW;
    const RowProps &props = t.rowProps[r];
    if (props.height > 0) {
      rowH = props.exact ? props.height / TW : std::max(rowH, props.height / TW);
    }
    const double bottom = y + rowH, contentBottom = bottom - bottomW;
    for (PlacedCell &p : placed) {
      const CellShape &c = *p.cell;
      if (p.openBelow && !p.openAbove) {
        merges[p.col] = {p, y, y + topW + c.padT()};
      } else if (!p.openAbove) {
        placeContent(ctx, *box, p, y, y + topW + c.padT(), bottom, contentBottom);
      } else if (!p.openBelow) {
        if (const auto merge = merges.find(p.col); merge != merges.end()) {
          const OpenMerge m = merge->second;
          merges.erase(merge);
          placeContent(ctx, *box, m.first, m.top, m.contentTop, bottom, contentBottom);
        }
      }
      if (p.openAbove) {
        // What a continuing cell holds stands in its own row, so that none of it is lost.
        embed(ctx, *box, *p.content, QPointF(p.x0 + p.inL + c.padL(), y + c.padT()));
      }
      // Each cell draws the line above it and the one on its left; the lines below the last
      // row and right of each row's last cell close the table. A line lies on the cell's side
      // of its grid line, running its whole length: level lines reach over the corners to the
      // far side of the cell's right line, upright ones stop under and over them.
      const double rightW = drawnWidth(c.edges().right);
      const auto level = [&](const Border &b, double at) {
        const double half = drawnWidth(b) / 2;
        const double end = std::max(p.x0 + half, p.x1 + rightW - half);
        addRule(*box, b, QLineF(p.x0 + half, at + half, end, at + half));
      };
      const auto upright = [&](const Border &b, double at) {
        const double half = drawnWidth(b) / 2;
        addRule(*box, b, QLineF(at + half, y + half, at + half, bottom - half));
      };
      if (!p.openAbove) {
        level(c.edges().top, y);
      }
      upright(c.edges().left, p.x0);
      if (&p == &placed.back()) {
        upright(c.edges().right, p.x1);
      }
      if (!p.openBelow && (lastRow || !below.covered[std::min(p.col, w.size())])) {
        level(c.edges().bottom, bottom - drawnWidth(c.edges().bottom));
      }
    }
    y = bottom;
    box->cuts.bottoms.push_back(y);
    if (t.byRow) {
      releaseRow(t, r);
    }
  }
  // Merges whose last row never came (a file that ends one inside the table).
  for (auto &[col, m] : merges) {
    placeContent(ctx, *box, m.first, m.top, m.contentTop, y, y);
  }
  box->cuts.rows = t.rowProps;
  box->cuts.table = true;
  box->h = y;
  return box;
}

} // namespace

void embed(LayoutContext &ctx, WordBox &parent, const WordBox &child, QPointF at) {
  for (const WordFill &f : child.fills) {
    parent.fills.push_back({f.rect.translated(at), f.color});
  }
  for (const WordText &t : child.texts) {
    parent.texts.push_back({t.text, t.line0, t.line1, t.at + at, t.label});
  }
  for (const WordRule &r : child.rules) {
    parent.rules.push_back(r.translated(at));
  }
  for (const WordPicture &p : child.pictures) {
    parent.pictures.push_back({p.rect.translated(at), p.img});
  }
  for (const WordField &f : child.fields) {
    WordField moved = f;
    moved.left += at;
    parent.fields.push_back(moved);
  }
  for (MarkBox m : child.marks) {
    m.rect.translate(at);
    parent.marks.push_back(m);
  }
  parent.floating.insert(parent.floating.end(), child.floating.begin(), child.floating.end());
  for (const int i : child.fragments) {
    WordFragment &f = ctx.fragments[static_cast<size_t>(i)];
    f.at += at;
    f.box = &parent;
    parent.fragments.push_back(i);
  }
  parent.hasText = parent.hasText || child.hasText;
}

std::vector<std::shared_ptr<BlockShape>> shapeBlocks(LayoutContext &ctx,
                                                     const std::vector<Block> &blocks, int depth) {
  std::vector<std::shared_ptr<BlockShape>> out;
  for (const Block &b : blocks) {
    auto shape = std::make_shared<BlockShape>();
    if (const auto *p = std::get_if<ParagraphBlock>(&b)) {
      shape->para = shapeParagraph(ctx, *p, false);
    } else {
      shape->table = shapeTable(ctx, std::get<TableBlock>(b), depth + 1, false);
    }
    out.push_back(std::move(shape));
  }
  return out;
}

std::shared_ptr<WordBox> flowStack(LayoutContext &ctx,
                                   const std::vector<std::shared_ptr<BlockShape>> &blocks,
                                   double width) {
  auto box = std::make_shared<WordBox>();
  box->w = width;
  double y = 0;
  for (const auto &b : blocks) {
    std::vector<std::shared_ptr<WordBox>> parts;
    if (b->para) {
      parts = flowParagraph(ctx, *b->para, width);
    } else {
      parts.push_back(flowTable(ctx, *b->table, width));
    }
    for (const auto &part : parts) {
      // Paragraph parts and tables alike start where the previous one ended; the final `y` is the
      // stack's height.
      embed(ctx, *box, *part, QPointF(0, y));
      y += part->h;
    }
  }
  box->h = y;
  return box;
}

std::shared_ptr<WordBox> layoutTable(LayoutContext &ctx, const TableBlock &t, double width) {
  return flowTable(ctx, *shapeTable(ctx, t, 1, true), width);
}

// Searches backwards and goes into tables from their last cell. A table without paragraphs is
// passed over for the block before it; null means there is no paragraph at all.
const ParagraphBlock *lastParagraph(const std::vector<Block> &blocks) {
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
    if (const auto *p = std::get_if<ParagraphBlock>(&*it)) {
      return p;
    }
    for (auto row = std::get<TableBlock>(*it).rows.rbegin();
         row != std::get<TableBlock>(*it).rows.rend(); ++row) {
      for (auto cell = row->rbegin(); cell != row->rend(); ++cell) {
        if (const ParagraphBlock *p = lastParagraph(cell->blocks)) {
          return p;
        }
      }
    }
  }
  return nullptr;
}

} // namespace tessaro
