// Word blocks: paragraphs stacked in containers, tables with automatic column widths and merged
// borders.
#include "views/word_layout_p.h"

#include "core/limits.h"
#include "views/change_colors.h"

#include <algorithm>
#include <numeric>

namespace tessaro {

struct TableShape;

struct BlockShape {
  std::shared_ptr<ParaShape> para;
  std::shared_ptr<TableShape> table;
  std::optional<double> minW, maxW; // measured once, for the tables that hold the block
};

struct CellShape {
  std::vector<std::shared_ptr<BlockShape>> blocks;
  int span = 1;
  bool cont = false;
  std::optional<QColor> shade;
};

struct TableShape {
  std::vector<std::vector<CellShape>> rows;
  std::vector<RowProps> rowProps;
  int cols = 1;
  std::vector<double> grid; // the document's column widths in px, when it gives one per column
  std::optional<std::pair<std::vector<double>, std::vector<double>>> widths; // column min, max
};

namespace {

constexpr double CELL_PAD_X = 6, CELL_PAD_Y = 4;
constexpr double CELL_BORDER = 1;
constexpr double TABLE_MARGIN = 4;
constexpr double CELL_EXTRA = 2 * CELL_PAD_X + CELL_BORDER;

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

std::shared_ptr<TableShape> shapeTable(LayoutContext &ctx, const TableBlock &t, int depth) {
  auto shape = std::make_shared<TableShape>();
  shape->rowProps = t.rowProps;
  shape->rowProps.resize(t.rows.size());
  for (const int tw : t.grid) {
    shape->grid.push_back(tw / TW);
  }
  for (const std::vector<TableCell> &row : t.rows) {
    std::vector<CellShape> cells;
    int cols = 0;
    for (const TableCell &cell : row) {
      CellShape c;
      c.span = std::clamp(cell.span, 1, limits::TABLE_MAX_SPAN);
      c.cont = cell.cont;
      if (cell.shd) {
        if (const QColor shade = QColor::fromString(*cell.shd); shade.isValid()) {
          c.shade = shade;
        }
      }
      // Past the nesting limit a cell's tables give up their grid: their paragraphs are laid out
      // one after the other, so that every word is still drawn.
      c.blocks = depth <= limits::LAYOUT_MAX_TABLE_DEPTH ? shapeBlocks(ctx, cell.blocks, depth)
                                                         : shapeFlattened(ctx, cell.blocks);
      cols += c.span;
      cells.push_back(std::move(c));
    }
    shape->cols = std::max(shape->cols, cols);
    shape->rows.push_back(std::move(cells));
  }
  return shape;
}

double blockWidth(BlockShape &b, bool widest);

// The narrowest and widest widths of each grid column, from the cells' content.
const std::pair<std::vector<double>, std::vector<double>> &columnWidths(TableShape &t) {
  if (t.widths) {
    return *t.widths;
  }
  const size_t n = static_cast<size_t>(t.cols);
  std::vector<double> lo(n, CELL_EXTRA), hi(n, CELL_EXTRA);
  const auto cellWidths = [](CellShape &c) {
    double mn = 0, mx = 0;
    for (const auto &b : c.blocks) {
      mn = std::max(mn, blockWidth(*b, false));
      mx = std::max(mx, blockWidth(*b, true));
    }
    return std::pair(mn + CELL_EXTRA, mx + CELL_EXTRA);
  };
  // Single cells first, then the spanning ones widen the columns they cover where needed.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto &row : t.rows) {
      size_t col = 0;
      for (CellShape &c : row) {
        const size_t span = static_cast<size_t>(c.span);
        if ((span == 1) == (pass == 0) && col + span <= n) {
          const auto [mn, mx] = cellWidths(c);
          const double haveLo = std::accumulate(lo.begin() + col, lo.begin() + col + span, 0.0);
          const double haveHi = std::accumulate(hi.begin() + col, hi.begin() + col + span, 0.0);
          for (size_t k = col; k < col + span; ++k) {
            lo[k] += std::max(0.0, mn - haveLo) / span;
            hi[k] += std::max(0.0, mx - haveHi) / span;
          }
        }
        col += span;
      }
    }
  }
  for (size_t k = 0; k < n; ++k) {
    hi[k] = std::max(hi[k], lo[k]);
  }
  t.widths = std::pair(std::move(lo), std::move(hi));
  return *t.widths;
}

// The narrowest (`widest` false) or widest width of a block, measured once.
double blockWidth(BlockShape &b, bool widest) {
  std::optional<double> &known = widest ? b.maxW : b.minW;
  if (!known) {
    if (b.para) {
      known = widest ? maxWidth(*b.para) : minWidth(*b.para);
    } else {
      const auto &columns = columnWidths(*b.table);
      const auto &w = widest ? columns.second : columns.first;
      known = std::accumulate(w.begin(), w.end(), 0.0);
    }
  }
  return *known;
}

// Column widths filling `width`: the widest widths when they fit, else between the narrowest
// and the widest in proportion to what each column could use, else the narrowest squeezed.
std::vector<double> fitColumns(TableShape &t, double width) {
  const auto &[lo, hi] = columnWidths(t);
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

double crisp(double v) { return std::floor(v) + 0.5; }

size_t rowCols(const std::vector<CellShape> &row) {
  size_t n = 0;
  for (const CellShape &c : row) {
    n += static_cast<size_t>(c.span);
  }
  return n;
}

// The document's grid when it has one for every column (narrowed to `width` if wider), else
// widths from the content.
std::vector<double> columns(TableShape &t, double width) {
  if (t.grid.size() != static_cast<size_t>(t.cols)) {
    return fitColumns(t, width);
  }
  const double sum = std::accumulate(t.grid.begin(), t.grid.end(), 0.0);
  if (!(sum > 1)) {
    return fitColumns(t, width);
  }
  std::vector<double> w = t.grid;
  if (sum > width) {
    for (double &v : w) {
      v *= width / sum;
    }
  }
  return w;
}

std::shared_ptr<WordBox> flowTable(LayoutContext &ctx, TableShape &t, double width) {
  const std::vector<double> w = columns(t, width);
  std::vector<double> x(w.size() + 1, 0);
  std::partial_sum(w.begin(), w.end(), x.begin() + 1);
  auto box = std::make_shared<WordBox>();
  box->w = width;
  box->hasText = true;
  double y = TABLE_MARGIN;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    struct Placed {
      std::shared_ptr<WordBox> content;
      double x0, x1;
      size_t col, end;
      bool cont;
      std::optional<QColor> shade;
    };
    std::vector<Placed> placed;
    double rowH = 2 * CELL_PAD_Y + CELL_BORDER;
    size_t col = 0;
    for (CellShape &c : t.rows[r]) {
      const size_t end = std::min(col + static_cast<size_t>(c.span), w.size());
      const double x0 = x[col], x1 = x[end];
      auto content = flowStack(ctx, c.blocks, std::max(1.0, x1 - x0 - CELL_EXTRA));
      rowH = std::max(rowH, content->h + 2 * CELL_PAD_Y + CELL_BORDER);
      placed.push_back({std::move(content), x0, x1, col, end, c.cont, c.shade});
      col = end;
    }
    // A cell whose lower neighbour continues its vertical merge has no border under it.
    std::vector<bool> openBelow(w.size() + 1, false);
    if (r + 1 < t.rows.size()) {
      size_t k = 0;
      for (const CellShape &c : t.rows[r + 1]) {
        if (k < openBelow.size()) {
          openBelow[k] = c.cont;
        }
        k += static_cast<size_t>(c.span);
      }
    }
    for (const Placed &p : placed) {
      if (p.shade) {
        box->fills.push_back({QRectF(p.x0, y, p.x1 - p.x0, rowH), *p.shade});
      }
      embed(ctx, *box, *p.content, QPointF(p.x0 + CELL_BORDER / 2 + CELL_PAD_X, y + CELL_PAD_Y));
      const double l = crisp(p.x0), rr = crisp(p.x1), top = crisp(y), bottom = crisp(y + rowH);
      const auto grid = [&](double x0, double y0, double x1, double y1) {
        box->rules.push_back(
            {QLineF(x0, y0, x1, y1), CELL_BORDER, QColor::fromRgba(TABLE_BORDER), BorderStyle::Single});
      };
      grid(l, top, l, bottom);
      grid(rr, top, rr, bottom);
      // The row above draws the line between them; only a row's first or wider cells draw it.
      if (!p.cont && (r == 0 || p.end > rowCols(t.rows[r - 1]))) {
        grid(l, top, rr, top);
      }
      if (!openBelow[p.col]) {
        grid(l, bottom, rr, bottom);
      }
    }
    y += rowH;
    box->cuts.bottoms.push_back(y);
  }
  box->cuts.rows = t.rowProps;
  box->cuts.table = true;
  box->h = y + TABLE_MARGIN + CELL_BORDER;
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
      shape->table = shapeTable(ctx, std::get<TableBlock>(b), depth + 1);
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
      embed(ctx, *box, *part, QPointF(0, y));
      y += part->h;
    }
  }
  box->h = y;
  return box;
}

std::shared_ptr<WordBox> layoutTable(LayoutContext &ctx, const TableBlock &t, double width) {
  return flowTable(ctx, *shapeTable(ctx, t, 1), width);
}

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
