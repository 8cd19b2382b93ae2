#include "export/model_paragraphs.h"

namespace tessaro {
namespace {

// Recursion is bounded: tables nest no deeper than the part's XML, which the reader caps.
void eachParaIn(const std::vector<Block> &blocks,
                const std::function<void(const ParagraphBlock &)> &f) {
  for (const Block &block : blocks) {
    if (const auto *para = std::get_if<ParagraphBlock>(&block)) {
      f(*para);
      continue;
    }
    for (const auto &row : std::get<TableBlock>(block).rows) {
      for (const TableCell &cell : row) {
        eachParaIn(cell.blocks, f);
      }
    }
  }
}

} // namespace

void eachPara(const DocumentModel &model, const std::function<void(const ParagraphBlock &)> &f) {
  if (!model.word) {
    return;
  }
  // The order of the model's text: the pieces' offsets ascend.
  for (const std::vector<Block> &blocks : model.word->otherHeads) {
    eachParaIn(blocks, f);
  }
  eachParaIn(model.word->head, f);
  eachParaIn(model.word->blocks, f);
  for (const std::vector<Block> &blocks : model.word->otherFeet) {
    eachParaIn(blocks, f);
  }
  eachParaIn(model.word->foot, f);
}

} // namespace tessaro
