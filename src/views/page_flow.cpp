#include "views/page_flow.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tessaro {
namespace {

constexpr int MIN_PAGE_TW = 1440, MAX_PAGE_TW = 31680 * 2;
constexpr double MIN_TEXT_PX = 48;
constexpr double FIT = 0.5;         // px a block may pass the page end by, for rounding
constexpr size_t MAX_KEPT = 32;     // paragraphs kept with the next looked at in one chain
constexpr double MIN_FORCED = 0.25; // of the page: the least a forced cut moves on
constexpr double NOTE_GAP = 15;     // above a page's footnotes, with their separator line in it
constexpr double NOTE_RULE = 192;   // the separator's length, px (two inches)
constexpr int MAX_SHRINK = 8;       // cuts tried higher up to make room for the notes
constexpr int BALANCE_STEPS = 10;   // halvings of the column end tried to balance columns

bool inside(double v, double lo, double hi) { return v >= lo && v < hi; }

// An empty paragraph made to take no room: its lines stay, for the marks on them, but stand
// in no height.
void fold(WordBox &box) {
  box.h = 0;
  std::fill(box.cuts.bottoms.begin(), box.cuts.bottoms.end(), 0.0);
}

// The vertical extents of the box's text lines.
std::vector<std::pair<double, double>> lineBands(const WordBox &box) {
  std::vector<std::pair<double, double>> out;
  for (const WordText &t : box.texts) {
    for (int i = t.line0; i < t.line1; ++i) {
      const ShapedLine &l = t.text->lines[static_cast<size_t>(i)];
      out.emplace_back(t.at.y() + l.y, t.at.y() + l.y + l.h);
    }
  }
  return out;
}

// The lowest place in (lo, hi] where no line of the box is cut: a line's bottom that lies in no
// other line.
std::optional<double> lineGap(const WordBox &box, double lo, double hi) {
  std::vector<std::pair<double, double>> bands = lineBands(box);
  std::erase_if(bands, [&](const auto &b) { return b.second <= lo || b.first >= hi; });
  std::optional<double> best;
  for (const auto &[top, bottom] : bands) {
    if (bottom <= lo + FIT || bottom > hi + FIT || (best && bottom <= *best)) {
      continue;
    }
    const bool clear = std::none_of(bands.begin(), bands.end(), [&](const auto &b) {
      return b.first < bottom - FIT && b.second > bottom + FIT;
    });
    if (clear) {
      best = bottom;
    }
  }
  return best;
}

size_t headerRows(const BlockCuts &c) {
  size_t n = 0;
  while (n < c.rows.size() && c.rows[n].header) {
    ++n;
  }
  return n < c.bottoms.size() ? n : 0; // a table of header rows only repeats nothing
}

// The part of a block's height that must fit on the page: a paragraph's space after may run
// past the page end.
double needed(const WordBox &box) {
  return box.cuts.table || box.cuts.bottoms.empty() ? box.h : box.cuts.bottoms.back();
}

// How much of a block must stand on the page it starts on: a paragraph's first lines (two under
// widow control), a table's first row after its header rows.
double firstPortion(const WordBox &box) {
  const BlockCuts &c = box.cuts;
  if (c.bottoms.empty() || (!c.table && c.keepLines)) {
    return needed(box);
  }
  const size_t n = c.table ? headerRows(c) + 1 : (c.widowControl ? 2 : 1);
  return c.bottoms[std::min(n, c.bottoms.size()) - 1];
}

// Where a block whose rest begins at `from` may end the page, no lower than `limit`; `forced`
// when the page holds nothing else, so that some of the block must go on it.
std::optional<double> findCut(const WordBox &box, double from, double limit, bool forced) {
  const BlockCuts &c = box.cuts;
  const size_t n = c.bottoms.size();
  std::optional<double> best;
  const auto consider = [&](double y) {
    if (y > from + FIT && y <= limit + FIT && (!best || y > *best)) {
      best = y;
    }
  };
  if (!c.table) {
    if (c.keepLines && !forced) {
      return std::nullopt;
    }
    const bool widows = c.widowControl && !forced;
    for (size_t k = 1; k < n; ++k) { // k lines above the cut
      if (!widows || ((from > 0 || k >= 2) && n - k >= 2)) {
        consider(c.bottoms[k - 1]);
      }
    }
  } else {
    const size_t header = headerRows(c);
    for (size_t k = 1; k < n; ++k) {
      if (k > header || forced) {
        consider(c.bottoms[k - 1]);
      }
    }
    // The row that crosses the page end is cut between its lines when it may be.
    size_t r = 0;
    while (r < n && c.bottoms[r] <= limit + FIT) {
      ++r;
    }
    if (r < n && (forced || (r >= header && !(r < c.rows.size() && c.rows[r].cantSplit)))) {
      const double top = std::max(from, r > 0 ? c.bottoms[r - 1] : 0.0);
      // Some of the row's text goes on, not only the room under its last line.
      double last = top;
      for (const auto &[lineTop, lineBottom] : lineBands(box)) {
        if (lineTop >= top && lineBottom <= c.bottoms[r] + FIT) {
          last = std::max(last, lineBottom);
        }
      }
      if (const std::optional<double> gap = lineGap(box, top, std::min(limit, last - 2 * FIT))) {
        consider(*gap);
      }
    }
  }
  if (!best && forced) {
    if (const std::optional<double> gap = lineGap(box, from, limit)) {
      consider(*gap);
    }
  }
  return best;
}

// Where block layout guesses the body's paragraphs stand on their pages: one block below the
// other from the top of the text area, on to the next page past its foot. Only the floating
// objects of that page reach the lines.
class PageEstimate {
public:
  explicit PageEstimate(const AnchorFrame *column) : m_column(column) {
    if (column) {
      m_y = column->margin.top();
    }
  }

  void newPage() {
    if (m_column) {
      m_y = m_column->margin.top();
      m_obstacles.clear();
    }
  }

  void advance(double h) {
    if (!m_column) {
      return;
    }
    m_y += h;
    if (m_y > m_column->margin.bottom()) {
      m_y = m_column->margin.top() + std::min(m_y - m_column->margin.bottom(),
                                              m_column->margin.height());
      m_obstacles.clear();
    }
  }

  // Lets the paragraph about to be laid out flow around what stands beside it.
  void enter(LayoutContext &ctx) {
    if (!m_column) {
      return;
    }
    ctx.wrapping = true;
    ctx.frame = *m_column;
    ctx.frame.paraTop = m_y;
    std::erase_if(m_obstacles, [&](const Obstacle &o) { return o.rect.bottom() <= m_y; });
    ctx.obstacles = m_obstacles;
  }

  // Keeps the wrapped objects of the paragraph just laid out for the ones after it.
  void leave(LayoutContext &ctx, const std::vector<FloatingPicture> &floating) {
    if (!m_column) {
      return;
    }
    ctx.wrapping = false;
    ctx.obstacles.clear();
    const std::vector<Obstacle> own = obstaclesOf(floating, ctx.frame);
    m_obstacles.insert(m_obstacles.end(), own.begin(), own.end());
  }

private:
  const AnchorFrame *m_column;
  double m_y = 0;
  std::vector<Obstacle> m_obstacles;
};

// Fills the columns of pages one block after the other, section after section.
class Flow {
public:
  explicit Flow(int maxPages) : m_max(static_cast<size_t>(maxPages)) {}

  FlowedBody run(const std::vector<FlowSection> &sections) {
    for (size_t s = 0; s < sections.size(); ++s) {
      m_index = s;
      startSection(sections[s], s == 0);
      flowBlocks(sections[s].blocks, 0, 0);
    }
    // Notes still to place go on at the foot of pages of their own.
    while (!m_pending.empty() && !capped()) {
      openPage(false);
    }
    closeRegion();
    finishNotes();
    return std::move(m_out);
  }

private:
  // Where the columns' region of the last page began: the flow as it stood, and the block (and
  // the place in it) it went on with.
  struct RegionStart {
    size_t pages = 0; // 0: none yet
    BodyPage page;
    size_t col = 0;
    double y = 0, fresh = 0, top = 0, bottom = 0, notesH = 0;
    std::vector<std::shared_ptr<const WordBox>> pending;
    bool text = false, atBreak = false;
    const FlowSection *section = nullptr;
    size_t block = 0;
    double from = 0;
  };

  BodyPage &page() { return m_out.pages.back(); }
  const BodyPage &page() const { return m_out.pages.back(); }
  bool capped() const { return m_out.pages.size() > m_max; }
  double height() const { return page().geometry.height(); }
  // Where the column ends: the text area's foot, or higher while columns are balanced.
  double limit() const { return std::min(height(), m_limit); }

  void flowBlocks(const std::vector<BodyBlock> &blocks, size_t first, double from) {
    for (size_t i = first; i < blocks.size(); ++i) {
      const BodyBlock &b = blocks[i];
      m_block = i;
      m_from = i == first ? from : 0;
      if (m_from == 0) {
        if ((b.breakIfText && m_text) || (b.breakIfAny && !page().slices.empty())) {
          openPage(false);
        }
        if (b.box->cuts.keepNext && m_y > m_fresh && !capped()) {
          keepWithNext(blocks, i);
        }
      }
      place(b, m_from);
    }
  }

  void markRegion() {
    m_region = {m_out.pages.size(), page(), m_col, m_y, m_fresh, m_top, m_bottom, m_notesH,
                m_pending, m_text, m_atBreak, m_section, m_block, m_from};
  }

  void backToRegion(const RegionStart &r) {
    m_out.pages.resize(r.pages);
    page() = r.page;
    m_section = r.section;
    m_cols = &r.section->columns;
    m_separator = r.section->separator;
    m_col = r.col;
    m_y = r.y, m_fresh = r.fresh, m_top = r.top, m_bottom = r.bottom, m_notesH = r.notesH;
    m_pending = r.pending;
    m_text = r.text;
    m_atBreak = r.atBreak;
  }

  // The columns of the page's last region made as even as they can be: the lowest column end at
  // which what they hold still fits on the page, as Word does before a continuous section.
  void balance() {
    if (m_cols->size() < 2 || m_region.pages != m_out.pages.size() || m_region.pages >= m_max ||
        m_region.section != m_section || capped() || m_bottom <= m_top) {
      return;
    }
    const RegionStart r = m_region;
    const auto fits = [&](double end) {
      backToRegion(r);
      m_limit = end;
      flowBlocks(r.section->blocks, r.block, r.from);
      const bool ok = m_out.pages.size() == r.pages;
      m_limit = std::numeric_limits<double>::infinity();
      return ok;
    };
    double lo = r.top, hi = m_bottom;
    for (int k = 0; k < BALANCE_STEPS && hi - lo > 1; ++k) {
      const double mid = (lo + hi) / 2;
      (fits(mid) ? hi : lo) = mid;
    }
    if (!fits(hi)) {
      // Not even the column end it had: the flow as it was.
      backToRegion(r);
      flowBlocks(r.section->blocks, r.block, r.from);
    }
  }

  void startSection(const FlowSection &s, bool first) {
    const FlowSection *before = m_section;
    if (!first && s.start == SectionStart::Continuous &&
        before->geometry.page == s.geometry.page) {
      balance();
    }
    m_section = &s;
    if (first) {
      openPage(true);
      return;
    }
    switch (s.start) {
    case SectionStart::Continuous:
      if (before->geometry.page == s.geometry.page) {
        closeRegion();
        m_cols = &s.columns;
        m_separator = s.separator;
        m_top = m_y = m_fresh = m_bottom;
        m_col = 0;
        m_atBreak = false;
        m_block = 0;
        m_from = 0;
        markRegion();
        return;
      }
      break;
    case SectionStart::NextColumn:
      if (m_col + 1 < m_cols->size()) {
        nextColumn(false);
        return;
      }
      break;
    default:
      break;
    }
    openPage(true);
    // Word leaves a page blank to begin an odd or even section on an odd or even page.
    if ((s.start == SectionStart::OddPage && page().number % 2 == 0) ||
        (s.start == SectionStart::EvenPage && page().number % 2 != 0)) {
      page().blank = true;
      page().sectionFirst = false;
      openPage(false);
      page().sectionFirst = true;
      page().geometry = geometryOf(page());
      markRegion();
    }
  }

  // The text area of a page of the current section.
  PageGeometry geometryOf(const BodyPage &p) const {
    if (p.sectionFirst && m_section->first) {
      return *m_section->first;
    }
    if (p.number % 2 == 0 && m_section->even) {
      return *m_section->even;
    }
    return m_section->geometry;
  }

  // `automatic`: the page follows one that was full, not a break the document asks for.
  void openPage(bool sectionStart, bool automatic = false) {
    if (!m_out.pages.empty()) {
      closeRegion();
      finishNotes();
    }
    if (m_out.pages.size() == m_max) {
      m_out.capped = true;
    }
    const int number = m_out.pages.empty() ? 1 : page().number + 1;
    BodyPage &p = m_out.pages.emplace_back();
    p.number = sectionStart && m_section->pageStart ? *m_section->pageStart : number;
    p.section = m_index;
    p.sectionFirst = sectionStart;
    p.geometry = geometryOf(p);
    m_cols = &m_section->columns;
    m_separator = m_section->separator;
    m_col = 0;
    m_y = m_fresh = m_top = m_bottom = m_notesH = 0;
    m_text = false;
    m_atBreak = automatic;
    // Notes that did not fit on the page before go on at the foot of this one.
    std::vector<std::shared_ptr<const WordBox>> carried = std::exchange(m_pending, {});
    for (auto &note : carried) {
      if (m_pending.empty() && (m_notesH == 0 || fitsNote(*note))) {
        addNote(std::move(note));
      } else {
        m_pending.push_back(std::move(note));
      }
    }
    markRegion();
  }

  bool fitsNote(const WordBox &note) const {
    return (m_notesH == 0 ? NOTE_GAP : 0) + note.h <= height() - m_y - m_notesH + FIT;
  }

  void addNote(std::shared_ptr<const WordBox> note) {
    m_notesH += (m_notesH == 0 ? NOTE_GAP : 0) + note->h;
    page().notes.push_back({note, note, 0, true, {}});
  }

  // The notes referred to from the band `from`-`to` of a block, and the height they take.
  double notesHeight(const BodyBlock &b, double from, double to) const {
    double h = 0;
    for (const BlockNote &n : b.notes) {
      if (inside(n.y, from, to)) {
        h += n.box->h;
      }
    }
    return h > 0 && m_notesH == 0 ? h + NOTE_GAP : h;
  }

  void takeNotes(const BodyBlock &b, double from, double to) {
    for (const BlockNote &n : b.notes) {
      if (inside(n.y, from, to)) {
        if (m_pending.empty() && fitsNote(*n.box)) {
          addNote(n.box);
        } else {
          m_pending.push_back(n.box);
        }
      }
    }
  }

  // The page's footnotes stacked up from the foot of its text area, under a short line.
  void finishNotes() {
    BodyPage &p = page();
    if (p.notes.empty()) {
      return;
    }
    const PageGeometry &g = p.geometry;
    double y = g.top + g.height() - m_notesH;
    p.separators.emplace_back(g.left, y + NOTE_GAP / 2, g.left + std::min(NOTE_RULE, g.width() / 3),
                              y + NOTE_GAP / 2);
    y += NOTE_GAP;
    for (BodySlice &n : p.notes) {
      n.at = QPointF(g.left, y);
      y += n.box->h;
    }
  }

  // The lines between the columns filled since the region's top.
  void closeRegion() {
    if (!m_separator || m_col == 0 || m_bottom <= m_top) {
      return;
    }
    const PageGeometry &g = page().geometry;
    for (size_t c = 1; c <= m_col && c < m_cols->size(); ++c) {
      const Column &l = (*m_cols)[c - 1], &r = (*m_cols)[c];
      const double x = g.left + (l.x + l.w + r.x) / 2;
      page().separators.emplace_back(x, g.top + m_top, x, g.top + m_bottom);
    }
  }

  void nextColumn(bool automatic) {
    ++m_col;
    m_y = m_fresh = m_top;
    m_atBreak = automatic;
  }

  // On to the next column, or the next page after the last one; `automatic` when the column is
  // full rather than broken by the document.
  void advance(bool automatic = true) {
    if (m_col + 1 < m_cols->size()) {
      nextColumn(automatic);
    } else {
      openPage(false, automatic);
    }
  }

  // `lift`: the space at the band's top that is dropped, drawn above the column's top.
  void put(std::shared_ptr<const WordBox> box, std::shared_ptr<const WordBox> source, double from,
           bool live, double lift = 0) {
    const PageGeometry &g = page().geometry;
    const QPointF at(g.left + (*m_cols)[m_col].x, g.top + m_y - lift);
    m_y += box->h - lift;
    m_atBreak = false;
    m_bottom = std::max(m_bottom, m_y);
    m_text = m_text || box->hasText;
    page().slices.push_back({std::move(box), std::move(source), from, live, at});
  }

  // A chain of paragraphs kept with the next starts a new column when it and the first lines of
  // the block after it do not fit, unless the chain is taller than a page anyway.
  void keepWithNext(const std::vector<BodyBlock> &blocks, size_t i) {
    double need = 0;
    size_t j = i;
    for (; j < blocks.size() && j - i < MAX_KEPT && blocks[j].box->cuts.keepNext; ++j) {
      need += blocks[j].box->h;
      if (j > i && (blocks[j].breakIfAny || blocks[j].breakIfText)) {
        return;
      }
    }
    if (j >= blocks.size() || j - i >= MAX_KEPT || blocks[j].breakIfAny ||
        blocks[j].breakIfText) {
      return;
    }
    need += firstPortion(*blocks[j].box);
    if (need > limit() - m_y - m_notesH + FIT && need <= height() - m_top) {
      advance();
    }
  }

  void place(const BodyBlock &b, double from) {
    const std::shared_ptr<WordBox> &box = b.box;
    const size_t header = box->cuts.table ? headerRows(box->cuts) : 0;
    std::shared_ptr<WordBox> heading; // the table's header rows, for the pages it runs onto
    size_t breaks = 0; // column breaks passed
    while (breaks < b.columnBreaks.size() && b.columnBreaks[breaks] <= from + FIT) {
      ++breaks;
    }
    for (;;) {
      // A column break ends the stretch of the block that goes on in this column.
      const bool broken = breaks < b.columnBreaks.size();
      const double end = broken ? std::clamp(b.columnBreaks[breaks], from, box->h) : box->h + 1;
      const double lift = from == 0 && m_atBreak ? std::min(b.spaceBefore, box->h) : 0;
      const double room = limit() - m_y - m_notesH + lift;
      if ((broken ? end : needed(*box)) - from + notesHeight(b, from, end) <= room + FIT ||
          capped()) {
        if (!broken) {
          put(from == 0 ? box : sliceBox(*box, from, box->h), box, from, true, lift);
          takeNotes(b, from, end);
          return;
        }
        if (end > from + FIT) {
          put(sliceBox(*box, from, end), box, from, true, lift);
          takeNotes(b, from, end);
        }
        from = m_from = end;
        ++breaks;
        if (!capped()) {
          advance(false);
        }
        continue;
      }
      const bool empty = m_y <= m_fresh;
      const double least = std::max(room, height() * MIN_FORCED);
      std::optional<double> cut = findCut(*box, from, from + room, false);
      // Higher up while the notes of the lines above the cut do not fit with them.
      for (int k = 0; cut && k < MAX_SHRINK; ++k) {
        const double over = *cut - from + notesHeight(b, from, *cut) - room;
        if (over <= FIT) {
          break;
        }
        cut = findCut(*box, from, *cut - over, false);
      }
      if (cut && *cut - from + notesHeight(b, from, *cut) > room + FIT) {
        cut.reset();
      }
      if (!cut && empty) {
        cut = findCut(*box, from, from + least, true);
        if (!cut) {
          cut = from + least;
        }
      }
      if (cut) {
        put(sliceBox(*box, from, *cut), box, from, true, lift);
        takeNotes(b, from, *cut);
        from = m_from = *cut;
      }
      advance();
      if (header > 0 && from >= box->cuts.bottoms[header - 1] - FIT) {
        if (!heading) {
          heading = sliceBox(*box, 0, box->cuts.bottoms[header - 1]);
        }
        if (heading->h < (height() - m_y) / 2) {
          put(heading, box, 0, false);
          m_fresh = m_y;
        }
      }
    }
  }

  size_t m_max;
  FlowedBody m_out;
  const FlowSection *m_section = nullptr;
  size_t m_index = 0; // of m_section
  size_t m_block = 0;  // of its blocks, the one being placed
  double m_from = 0;   // where the rest of that block begins
  RegionStart m_region;
  double m_limit = std::numeric_limits<double>::infinity();
  const std::vector<Column> *m_cols = nullptr; // of the section that the region follows
  bool m_separator = false;                     // and whether lines stand between them
  size_t m_col = 0;
  // In the text area: the column's filled height, where its own content begins, the top of the
  // columns' region and the lowest any of its columns reached.
  double m_y = 0, m_fresh = 0, m_top = 0, m_bottom = 0;
  double m_notesH = 0; // the page's footnotes, with the room above them
  std::vector<std::shared_ptr<const WordBox>> m_pending; // footnotes for the next page
  bool m_text = false;                                   // the page holds text or a table
  bool m_atBreak = false; // nothing placed yet in a column that an automatic break began
};

} // namespace

PageGeometry pageGeometry(const PageSetup &pg) {
  PageGeometry g;
  const double w = std::clamp(pg.w, MIN_PAGE_TW, MAX_PAGE_TW) / TW;
  const double h = std::clamp(pg.h, MIN_PAGE_TW, MAX_PAGE_TW) / TW;
  g.page = QSizeF(w, h);
  const auto margin = [](int tw, double room) { return std::clamp(tw / TW, 0.0, room); };
  g.left = margin(pg.left, w - MIN_TEXT_PX);
  g.right = margin(pg.right, w - MIN_TEXT_PX - g.left);
  g.top = margin(pg.top, h - MIN_TEXT_PX);
  g.bottom = margin(pg.bottom, h - MIN_TEXT_PX - g.top);
  g.header = margin(pg.header, h / 2);
  g.footer = margin(pg.footer, h / 2);
  return g;
}

std::vector<BodyBlock> layoutBody(LayoutContext &ctx, std::span<const Block> blocks, double width,
                                  double stopAt, const AnchorFrame *column) {
  std::vector<BodyBlock> out;
  double laid = 0;
  // Where each paragraph will stand on its page, as far as the heights laid out so far tell,
  // and the wrapped objects that stand there.
  PageEstimate page(column);
  for (const Block &b : blocks) {
    if (stopAt > 0 && laid > stopAt) {
      break;
    }
    if (const auto *para = std::get_if<ParagraphBlock>(&b)) {
      const std::shared_ptr<ParaShape> shape = shapeParagraph(ctx, *para, true);
      if (pageBreakBefore(*shape) || breaksBefore(*shape)) {
        page.newPage();
      }
      page.enter(ctx);
      const std::vector<std::shared_ptr<WordBox>> parts = flowParagraph(ctx, *shape, width);
      page.leave(ctx, parts.front()->floating);
      for (size_t i = 0; i < parts.size(); ++i) {
        const double before = i == 0 ? std::max(0, para->p.before.value_or(0)) / TW : 0;
        out.push_back({parts[i], {}, i == 0 && pageBreakBefore(*shape),
                       i > 0 || (i == 0 && breaksBefore(*shape)), {}, before});
        if (i > 0) {
          page.newPage();
        }
        page.advance(parts[i]->h);
        laid += parts[i]->h;
      }
      WordBox &last = *out.back().box;
      if (para->vanishes && last.floating.empty()) {
        fold(last);
      }
    } else {
      out.push_back({layoutTable(ctx, std::get<TableBlock>(b), width), {}, false, false, {}, 0});
      page.advance(out.back().box->h);
      laid += out.back().box->h;
    }
  }
  return out;
}

std::vector<Column> sectionColumns(const SectionColumns &cols, double width) {
  std::vector<Column> out;
  if (!cols.widths.empty()) {
    double total = 0;
    for (const auto &[w, space] : cols.widths) {
      total += (w + space) / TW;
    }
    total -= cols.widths.back().second / TW;
    const double scale = total > width ? width / total : 1;
    double x = 0;
    for (const auto &[w, space] : cols.widths) {
      out.push_back({x, w / TW * scale});
      x += (w + space) / TW * scale;
    }
  } else if (cols.count > 1) {
    const double space = cols.space / TW;
    const double w = (width - space * (cols.count - 1)) / cols.count;
    for (int i = 0; i < cols.count; ++i) {
      out.push_back({i * (w + space), w});
    }
  }
  if (out.empty() || std::any_of(out.begin(), out.end(),
                                 [](const Column &c) { return c.w < MIN_TEXT_PX / 2; })) {
    return {{0, width}};
  }
  return out;
}

FlowedBody paginateBody(const std::vector<FlowSection> &sections, int maxPages) {
  return Flow(maxPages).run(sections);
}

std::shared_ptr<WordBox> sliceBox(const WordBox &box, double y0, double y1) {
  auto out = std::make_shared<WordBox>();
  out->w = box.w;
  out->h = y1 - y0;
  const QPointF up(0, -y0);
  const auto in = [&](const QRectF &r) { return inside(r.center().y(), y0, y1); };
  for (const WordFill &f : box.fills) {
    if (in(f.rect)) {
      out->fills.push_back({f.rect.translated(up), f.color});
    }
  }
  for (const WordText &t : box.texts) {
    int a = t.line1, b = t.line0;
    for (int i = t.line0; i < t.line1; ++i) {
      const ShapedLine &l = t.text->lines[static_cast<size_t>(i)];
      if (inside(t.at.y() + l.y + l.h / 2, y0, y1)) {
        a = std::min(a, i);
        b = std::max(b, i + 1);
      }
    }
    if (a < b) {
      out->texts.push_back({t.text, a, b, t.at + up});
      out->hasText = true;
    }
  }
  for (const WordRule &r : box.rules) {
    const QLineF &l = r.line;
    const double top = std::min(l.y1(), l.y2()), bottom = std::max(l.y1(), l.y2());
    if (top == bottom) {
      if (top >= y0 - FIT && top <= y1 + FIT) {
        out->rules.push_back(r.translated(up));
      }
    } else if (bottom > y0 && top < y1) {
      out->rules.push_back(
          r.along({l.x1(), std::max(top, y0) - y0, l.x2(), std::min(bottom, y1) - y0}));
    }
  }
  for (const WordPicture &p : box.pictures) {
    if (in(p.rect)) {
      out->pictures.push_back({p.rect.translated(up), p.img});
      out->hasText = true;
    }
  }
  for (const WordField &f : box.fields) {
    if (inside(f.left.y(), y0, y1)) {
      WordField moved = f;
      moved.left += up;
      out->fields.push_back(moved);
    }
  }
  for (MarkBox m : box.marks) {
    if (in(m.rect)) {
      m.rect.translate(up);
      out->marks.push_back(m);
    }
  }
  if (y0 <= 0) {
    out->floating = box.floating;
  }
  out->hasText = out->hasText || (box.cuts.table && !out->rules.empty());
  return out;
}

std::shared_ptr<WordPageContent> bodyContent(const BodyPage &page) {
  auto content = std::make_shared<WordPageContent>();
  for (const BodySlice &s : page.slices) {
    content->boxes.push_back({s.box, s.at, s.live});
  }
  for (const BodySlice &s : page.notes) {
    content->boxes.push_back({s.box, s.at, s.live});
  }
  if (!page.separators.empty()) {
    auto rules = std::make_shared<WordBox>();
    for (const QLineF &l : page.separators) {
      rules->rules.push_back(WordRule().along(l));
    }
    content->boxes.push_back({std::move(rules), QPointF(0, 0), true});
  }
  return content;
}

} // namespace tessaro
