#include "word/paragraph_spacing.h"

#include <algorithm>


namespace tessaro {
namespace {

constexpr int AUTO_SPACING = 280; // twips

// Automatic spacing on one side of a paragraph made a length: 14 points, none at the edge of its
// flow.
void resolveAuto(std::optional<int> &space, std::optional<bool> &automatic, bool edge) {
  if (automatic.value_or(false)) {
    space = edge ? 0 : AUTO_SPACING;
  }
  automatic.reset();
}

// Paragraphs that follow each other with the same borders are framed as one: the line between
// them is the set's inner one (none without it), and the second has no top of its own.
void joinBorders(ParaProps &prev, ParaProps &next, const BorderSet &prevBorders) {
  if (!next.borders || !(prevBorders == *next.borders)) {
    return;
  }
  prev.borders->bottom = prevBorders.insideH;
  next.borders->top.reset();
}

bool endsWithPageBreak(const ParagraphBlock &p) {
  return !p.pieces.empty() && p.pieces.back().t == PieceType::Page;
}

// Word keeps the larger of the space after a paragraph and the space before the next, not
// their sum; across a page break the second paragraph keeps its own, at the new page's top.
void collapseSpaces(const ParagraphBlock &prev, ParaProps &next) {
  if (!next.before || next.pbb.value_or(false) || endsWithPageBreak(prev)) {
    return;
  }
  next.before = std::max(0, *next.before - std::max(0, prev.p.after.value_or(0)));
}

// Whether the paragraph at `i` is an empty one that ends a section of the body and takes no room
// on the page, as LibreOffice drops it: not right after a table, where it keeps its line.
bool vanishes(const std::vector<Block> &body, const std::vector<Section> &sections, size_t i) {
  const auto *p = std::get_if<ParagraphBlock>(&body[i]);
  const bool ends = std::any_of(sections.begin(), sections.end(),
                                [&](const Section &s) { return s.end == i + 1; });
  return ends && p && p->pieces.empty() && !p->label &&
         !(i > 0 && std::holds_alternative<TableBlock>(body[i - 1]));
}

void spaceFlow(std::vector<Block> &flow, std::vector<std::vector<Block> *> &pending,
               const std::vector<Section> &sections) {
  ParagraphBlock *prev = nullptr;
  BorderSet prevBorders; // the previous paragraph's borders as the document sets them
  for (size_t i = 0; i < flow.size(); ++i) {
    if (!sections.empty() && vanishes(flow, sections, i)) {
      std::get<ParagraphBlock>(flow[i]).vanishes = true;
      continue; // its neighbours are spaced as if it were not there
    }
    auto *p = std::get_if<ParagraphBlock>(&flow[i]);
    if (p == nullptr) {
      for (std::vector<TableCell> &row : std::get<TableBlock>(flow[i]).rows) {
        for (TableCell &cell : row) {
          pending.push_back(&cell.blocks);
        }
      }
      prev = nullptr;
      continue;
    }
    ParaProps &pp = p->p;
    resolveAuto(pp.before, pp.beforeAuto, i == 0);
    resolveAuto(pp.after, pp.afterAuto, i + 1 == flow.size());
    if (prev && prev->p.style == pp.style) {
      if (prev->p.contextualSpacing.value_or(false)) {
        prev->p.after = 0;
      }
      if (pp.contextualSpacing.value_or(false)) {
        pp.before = 0;
      }
    }
    if (prev) {
      collapseSpaces(*prev, pp);
    }
    const BorderSet own = pp.borders.value_or(BorderSet{});
    if (prev && prev->p.borders) {
      joinBorders(prev->p, pp, prevBorders);
    }
    prevBorders = own;
    prev = p;
  }
}

} // namespace

void spaceParagraphs(std::vector<Block> &blocks, const std::vector<Section> &sections) {
  // Cells are flows of their own, visited from a list rather than by recursion: tables may nest
  // deeply in a hostile file.
  std::vector<std::vector<Block> *> pending{&blocks};
  while (!pending.empty()) {
    std::vector<Block> *flow = pending.back();
    pending.pop_back();
    spaceFlow(*flow, pending, flow == &blocks ? sections : std::vector<Section>{});
  }
}

} // namespace tessaro
