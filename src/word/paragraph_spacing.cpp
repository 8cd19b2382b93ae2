#include "word/paragraph_spacing.h"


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

void spaceFlow(std::vector<Block> &flow, std::vector<std::vector<Block> *> &pending) {
  ParagraphBlock *prev = nullptr;
  for (size_t i = 0; i < flow.size(); ++i) {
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
    prev = p;
  }
}

} // namespace

void spaceParagraphs(std::vector<Block> &blocks) {
  // Cells are flows of their own, visited from a list rather than by recursion: tables may nest
  // deeply in a hostile file.
  std::vector<std::vector<Block> *> pending{&blocks};
  while (!pending.empty()) {
    std::vector<Block> *flow = pending.back();
    pending.pop_back();
    spaceFlow(*flow, pending);
  }
}

} // namespace tessaro
