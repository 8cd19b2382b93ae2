#include "pdfhelper/reading_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessaro {
namespace {

constexpr double NEW_LINE = 0.5; // baselines further apart than this many font heights
// Inside a line, a gap wider than COLUMN_GAP font heights parts two columns (or table cells):
// wider than the widest space of justified text. A gap from RIVER_GAP on parts them too where
// a line next to it is also open there, as the gap between columns runs down the page.
constexpr double COLUMN_GAP = 1.8;
constexpr double RIVER_GAP = 0.9;
// Lines closer than this many font heights are next to each other for the gap test.
constexpr double RIVER_LINES = 2.0;
// A list's label stands apart from its item by its indent, up to this many font heights.
constexpr double LABEL_GAP = 4.0;
// Lines of one block: baselines at most this many font heights apart, sizes this close.
constexpr double BLOCK_LINE_GAP = 2.0;
constexpr double BLOCK_SIZE_RATIO = 1.3;
// Once a block has two lines, the next one follows at most this much further than they do:
// the space before a table or a list below a paragraph ends the paragraph's block.
constexpr double BLOCK_PITCH_SLACK = 1.3;
// A line joins a block it lies within (give or take this many font heights), or one whose
// extent it covers for at least this share of the wider of the two.
constexpr double BLOCK_EDGE_SLACK = 1.0;
constexpr double BLOCK_OVERLAP = 0.8;
// Pages with more pieces than this (text spread in thousands of scraps) are read by lines;
// the block order compares every pair of blocks.
constexpr size_t MAX_PIECES = 4000;
constexpr size_t MAX_BLOCKS = 1000;
// Table rows: pieces of one line whose baselines agree within this many font heights. A piece
// fills its column's line when it is this wide a share of a block at least FULL_COLUMN font
// heights wide; lines cut only into such pieces are a text column's, not a table's.
constexpr double ROW_ALIGN = 0.2;
constexpr double FULL_SHARE = 0.8;
constexpr double FULL_COLUMN = 12.0;
// This many table rows in a run make a grid, or GRID_WIDE_ROWS rows of GRID_WIDE_CELLS cells,
// near each other or, where no cell fills a column, anywhere on the page (tables whose rows
// stand apart, with empty rows between).
constexpr int GRID_ROWS = 3;
constexpr int GRID_WIDE_ROWS = 2;
constexpr size_t GRID_WIDE_CELLS = 3;

struct Extent {
  double x0 = 0, x1 = 0, top = 0, bottom = 0;
  void add(const TextRun &g) {
    x0 = std::min(x0, g.x);
    x1 = std::max(x1, g.x + g.w);
    top = std::min(top, g.top);
    bottom = std::max(bottom, g.top + g.h);
  }
  static Extent of(const TextRun &g) { return {g.x, g.x + g.w, g.top, g.top + g.h}; }
  double width() const { return x1 - x0; }
};

bool overlapsAcross(const Extent &a, const Extent &b) { return a.x0 <= b.x1 && b.x0 <= a.x1; }

// A stretch of one line between column gaps.
struct Piece {
  std::vector<RawRun *> runs; // by x
  Extent box;
  double base = 0, fh = 0;
  size_t line = 0; // index of its line
};

struct Block {
  std::vector<size_t> pieces; // top to bottom
  Extent box;
  double lastBase = 0, fh = 0;
  double pitch = 0; // between the baselines of its first lines, once it has two
};

// The page's lines, top to bottom, each by x.
std::vector<std::vector<RawRun *>> linesOf(std::vector<RawRun *> runs) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const RawRun *a, const RawRun *b) { return a->g.base < b->g.base; });
  // Measured from a line's first baseline, not from the last one: on a page of columns whose
  // lines lie at other heights, a chain of baselines each a little lower would run on.
  std::vector<std::vector<RawRun *>> lines;
  double firstBase = 0, lineFh = 0;
  for (RawRun *r : runs) {
    const TextRun &g = r->g;
    if (lines.empty() || g.base - firstBase >= NEW_LINE * std::max(g.fh, lineFh)) {
      lines.emplace_back();
      lineFh = g.fh;
      firstBase = g.base;
    }
    lines.back().push_back(r);
    lineFh = std::max(lineFh, g.fh);
  }
  for (std::vector<RawRun *> &line : lines) {
    std::stable_sort(line.begin(), line.end(),
                     [](const RawRun *a, const RawRun *b) { return a->g.x < b->g.x; });
  }
  return lines;
}

// The label of a list item or a numbered heading: a bullet, a number of up to three levels
// ("3", "2.1", "20."), or a letter or roman numeral closed by "." or ")", bracketed or not
// ("a)", "iv.", "[12]", "(3)").
bool isLabel(const Piece &p) {
  QString s;
  for (const RawRun *r : p.runs) {
    s += r->str;
  }
  s = s.trimmed();
  if (s.size() == 1 && !s[0].isLetterOrNumber()) {
    return true;
  }
  if (s.isEmpty() || s.size() > 8) {
    return false;
  }
  const bool bracketed = (s.front() == u'[' && s.back() == u']') ||
                         (s.front() == u'(' && s.back() == u')');
  const bool closed = !bracketed && (s.back() == u'.' || s.back() == u')');
  const QStringView core =
      QStringView(s).mid(bracketed ? 1 : 0, s.size() - (bracketed ? 2 : closed ? 1 : 0));
  if (core.isEmpty()) {
    return false;
  }
  const bool numbered = core.front().isDigit() && core.back().isDigit() &&
                        std::all_of(core.begin(), core.end(), [](QChar c) {
                          return (c >= u'0' && c <= u'9') || c == u'.';
                        });
  const bool lettered = (bracketed || closed) && core.size() <= 4 &&
                        std::all_of(core.begin(), core.end(), [](QChar c) { return c.isLetter(); });
  return numbered || lettered;
}

// Whether most letters of a piece are written right to left, so that it reads from its right.
bool rightToLeft(const Piece &p) {
  int rtl = 0, ltr = 0;
  for (const RawRun *r : p.runs) {
    for (const QChar c : r->str) {
      const QChar::Direction d = c.direction();
      rtl += d == QChar::DirR || d == QChar::DirAL;
      ltr += d == QChar::DirL;
    }
  }
  return rtl > ltr;
}

// Whether no run of `line` covers x.
bool openAt(const std::vector<RawRun *> &line, double x) {
  return std::none_of(line.begin(), line.end(),
                      [&](const RawRun *r) { return r->g.x <= x && x <= r->g.x + r->g.w; });
}

// Whether the lines next to line k, before and after it where they are near, are open in the
// middle of a gap, and at least one is.
bool gapRunsOn(const std::vector<std::vector<RawRun *>> &lines, size_t k, double x0, double x1,
               double em) {
  const double mid = (x0 + x1) / 2;
  const double base = lines[k].front()->g.base;
  int open = 0;
  for (const size_t n : {k - 1, k + 1}) {
    if (n < lines.size() && std::abs(lines[n].front()->g.base - base) <= RIVER_LINES * em) {
      if (!openAt(lines[n], mid)) {
        return false;
      }
      ++open;
    }
  }
  return open > 0;
}

std::vector<Piece> piecesOf(const std::vector<std::vector<RawRun *>> &lines) {
  std::vector<Piece> pieces;
  for (size_t k = 0; k < lines.size(); ++k) {
    const size_t first = pieces.size();
    for (RawRun *r : lines[k]) {
      const TextRun &g = r->g;
      if (pieces.size() > first) {
        Piece &p = pieces.back();
        const double gap = g.x - p.box.x1;
        const double em = std::max(p.fh, g.fh);
        const bool labelled = gap <= LABEL_GAP * em && isLabel(p);
        const bool column = gap > COLUMN_GAP * em ||
                            (gap > RIVER_GAP * em && gapRunsOn(lines, k, p.box.x1, g.x, em));
        if (!column || labelled) {
          p.runs.push_back(r);
          p.box.add(g);
          p.base = std::max(p.base, g.base);
          p.fh = std::max(p.fh, g.fh);
          continue;
        }
      }
      pieces.push_back({{r}, Extent::of(g), g.base, g.fh, k});
    }
  }
  for (Piece &p : pieces) {
    if (p.runs.size() > 1 && rightToLeft(p)) {
      std::reverse(p.runs.begin(), p.runs.end());
    }
  }
  return pieces;
}

// Pieces, top to bottom, into blocks: a piece continues the block just above it that it lines
// up with, in a size close to its own.
std::vector<Block> blocksOf(const std::vector<Piece> &pieces) {
  std::vector<Block> blocks;
  std::vector<size_t> open; // blocks a later piece may still continue
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece &p = pieces[k];
    std::erase_if(open, [&](size_t b) {
      return p.base - blocks[b].lastBase > BLOCK_LINE_GAP * std::max(p.fh, blocks[b].fh);
    });
    size_t best = SIZE_MAX;
    for (const size_t b : open) {
      const Block &blk = blocks[b];
      const double em = std::max(p.fh, blk.fh);
      const double step = p.base - blk.lastBase;
      if (step < NEW_LINE * em || (blk.pitch > 0 && step > BLOCK_PITCH_SLACK * blk.pitch) ||
          std::max(p.fh, blk.fh) > BLOCK_SIZE_RATIO * std::min(p.fh, blk.fh)) {
        continue;
      }
      const bool within = p.box.x0 >= blk.box.x0 - BLOCK_EDGE_SLACK * em &&
                          p.box.x1 <= blk.box.x1 + BLOCK_EDGE_SLACK * em;
      const double overlap =
          std::min(p.box.x1, blk.box.x1) - std::max(p.box.x0, blk.box.x0);
      const bool covers = overlap >= BLOCK_OVERLAP * std::max(p.box.width(), blk.box.width());
      if ((within || covers) && (best == SIZE_MAX || blk.lastBase > blocks[best].lastBase)) {
        best = b;
      }
    }
    if (best == SIZE_MAX) {
      best = blocks.size();
      blocks.push_back({{}, p.box, p.base, p.fh});
      open.push_back(best);
    }
    // A block that this piece lies under, across, ends here: text below it is not its own.
    std::erase_if(open, [&](size_t b) {
      return b != best && overlapsAcross(blocks[b].box, p.box) &&
             p.base - blocks[b].lastBase >= NEW_LINE * p.fh;
    });
    Block &blk = blocks[best];
    blk.pieces.push_back(k);
    blk.box.x0 = std::min(blk.box.x0, p.box.x0);
    blk.box.x1 = std::max(blk.box.x1, p.box.x1);
    blk.box.top = std::min(blk.box.top, p.box.top);
    blk.box.bottom = std::max(blk.box.bottom, p.box.bottom);
    if (blk.pieces.size() == 2) {
      blk.pitch = p.base - blk.lastBase;
    }
    blk.lastBase = p.base;
    blk.fh = p.fh;
  }
  return blocks;
}

// Sets of block indices as bits.
class BitRows {
public:
  explicit BitRows(size_t n) : m_words((n + 63) / 64), m_bits(n * m_words, 0) {}
  void set(size_t row, size_t col) { m_bits[row * m_words + col / 64] |= uint64_t{1} << (col % 64); }
  bool test(size_t row, size_t col) const {
    return (m_bits[row * m_words + col / 64] >> (col % 64)) & 1;
  }
  // Whether rows a of this and b of other share a bit.
  bool meet(size_t a, const BitRows &other, size_t b) const {
    for (size_t w = 0; w < m_words; ++w) {
      if (m_bits[a * m_words + w] & other.m_bits[b * m_words + w]) {
        return true;
      }
    }
    return false;
  }

private:
  size_t m_words;
  std::vector<uint64_t> m_bits;
};

// The order of the blocks: a block comes after every block above it that it overlaps across,
// and after every block wholly to its left, unless that one lies further down, past a block
// that runs below this one and above it (text under a full-width block begins a new band of
// columns). Blocks are taken left to right, each after what must come before it, as pdftotext
// orders its blocks.
std::vector<size_t> blockOrder(const std::vector<Block> &blocks) {
  const size_t n = blocks.size();
  BitRows below(n), above(n); // below(a) holds b when a comes before b by the first rule
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      if (a != b && overlapsAcross(blocks[a].box, blocks[b].box) &&
          blocks[a].box.top < blocks[b].box.top) {
        below.set(a, b);
        above.set(b, a);
      }
    }
  }
  const auto before = [&](size_t other, size_t blk) {
    if (below.test(other, blk)) {
      return true;
    }
    return blocks[other].box.x1 <= blocks[blk].box.x0 && !below.meet(blk, above, other);
  };
  std::vector<size_t> byX(n);
  for (size_t k = 0; k < n; ++k) {
    byX[k] = k;
  }
  std::stable_sort(byX.begin(), byX.end(), [&](size_t a, size_t b) {
    return blocks[a].box.x0 != blocks[b].box.x0 ? blocks[a].box.x0 < blocks[b].box.x0
                                                : blocks[a].box.top < blocks[b].box.top;
  });
  std::vector<size_t> order;
  order.reserve(n);
  std::vector<bool> seen(n, false);
  // Depth first without recursion: each frame is a block and how far its scan of the others
  // has gone; a block is placed once every block before it is.
  std::vector<std::pair<size_t, size_t>> stack;
  for (const size_t start : byX) {
    if (seen[start]) {
      continue;
    }
    seen[start] = true;
    stack.push_back({start, 0});
    while (!stack.empty()) {
      auto &[blk, next] = stack.back();
      while (next < n && (seen[byX[next]] || !before(byX[next], blk))) {
        ++next;
      }
      if (next == n) {
        order.push_back(blk);
        stack.pop_back();
        continue;
      }
      const size_t other = byX[next++];
      seen[other] = true;
      stack.push_back({other, 0});
    }
  }
  return order;
}

// Whether the blocks hold a grid: a run of lines each cut into cells whose baselines agree,
// not all of them filling a text column's width. A table's cells are read row by row, as the
// file's own content and a word processor's table run; columns of text are read down.
bool formsGrid(const std::vector<Piece> &pieces, const std::vector<Block> &blocks) {
  std::vector<size_t> blockOf(pieces.size(), 0);
  for (size_t b = 0; b < blocks.size(); ++b) {
    for (const size_t k : blocks[b].pieces) {
      blockOf[k] = b;
    }
  }
  const auto fills = [&](size_t k) {
    const Block &blk = blocks[blockOf[k]];
    return blk.box.width() >= FULL_COLUMN * blk.fh &&
           pieces[k].box.width() >= FULL_SHARE * blk.box.width();
  };
  int rows = 0, wideRows = 0;
  double lastRowBase = 0, lastFh = 0;
  int shortRows = 0; // rows of GRID_WIDE_CELLS cells or more, none filling a column
  for (size_t first = 0; first < pieces.size();) {
    size_t end = first;
    while (end < pieces.size() && pieces[end].line == pieces[first].line) {
      ++end;
    }
    const double fh = pieces[first].fh;
    const bool near = rows > 0 && pieces[first].base - lastRowBase <=
                                      BLOCK_LINE_GAP * std::max(fh, lastFh);
    bool aligned = end - first >= 2, allFull = true, noneFull = true;
    for (size_t k = first; k < end; ++k) {
      aligned = aligned && std::abs(pieces[k].base - pieces[first].base) <=
                               ROW_ALIGN * std::max(pieces[k].fh, fh);
      allFull = allFull && fills(k);
      noneFull = noneFull && !fills(k);
    }
    shortRows += aligned && noneFull && end - first >= GRID_WIDE_CELLS;
    if (shortRows >= GRID_WIDE_ROWS) {
      return true;
    }
    if (aligned && !allFull) {
      if (!near) {
        rows = wideRows = 0;
      }
      ++rows;
      wideRows += end - first >= GRID_WIDE_CELLS;
      if (rows >= GRID_ROWS || wideRows >= GRID_WIDE_ROWS) {
        return true;
      }
      lastRowBase = pieces[first].base;
      lastFh = fh;
    } else if (end - first >= 2 || !near) {
      rows = wideRows = 0; // a line of text columns, or text past the table
    } else {
      lastRowBase = pieces[first].base; // a cell's line of its own
    }
    first = end;
  }
  return false;
}

void putLines(const std::vector<std::vector<RawRun *>> &lines, std::vector<RawRun *> &runs) {
  runs.clear();
  for (const std::vector<RawRun *> &line : lines) {
    runs.insert(runs.end(), line.begin(), line.end());
  }
}

} // namespace

void orderByLines(std::vector<RawRun *> &runs) { putLines(linesOf(runs), runs); }

void orderByBlocks(std::vector<RawRun *> &runs) {
  const std::vector<std::vector<RawRun *>> lines = linesOf(runs);
  const std::vector<Piece> pieces = piecesOf(lines);
  if (pieces.size() > MAX_PIECES) {
    putLines(lines, runs);
    return;
  }
  const std::vector<Block> blocks = blocksOf(pieces);
  if (blocks.size() > MAX_BLOCKS || formsGrid(pieces, blocks)) {
    putLines(lines, runs);
    return;
  }
  runs.clear();
  for (const size_t b : blockOrder(blocks)) {
    for (const size_t k : blocks[b].pieces) {
      runs.insert(runs.end(), pieces[k].runs.begin(), pieces[k].runs.end());
    }
  }
}

} // namespace tessaro
