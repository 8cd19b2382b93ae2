#include "export/model_paragraphs.h"

namespace tessaro {
namespace {

// Recursion is bounded: tables nest no deeper than the part's XML, which the reader caps.
void eachParaIn(const std::vector<Block> &blocks, const ParagraphVisitor &v) {
  for (const Block &block : blocks) {
    if (const auto *para = std::get_if<ParagraphBlock>(&block)) {
      v.para(*para);
      continue;
    }
    for (const auto &row : std::get<TableBlock>(block).rows) {
      if (v.rowBegin) {
        v.rowBegin();
      }
      for (const TableCell &cell : row) {
        eachParaIn(cell.blocks, v);
      }
      if (v.rowEnd) {
        v.rowEnd();
      }
    }
  }
}

} // namespace

void eachPara(const DocumentModel &model, const ParagraphVisitor &v) {
  if (!model.word) {
    return;
  }
  // The order of the model's text: the pieces' offsets ascend.
  for (const std::vector<Block> &blocks : model.word->otherHeads) {
    eachParaIn(blocks, v);
  }
  eachParaIn(model.word->head, v);
  eachParaIn(model.word->blocks, v);
  for (const std::vector<Block> &blocks : model.word->otherFeet) {
    eachParaIn(blocks, v);
  }
  eachParaIn(model.word->foot, v);
}

void eachPara(const DocumentModel &model, const std::function<void(const ParagraphBlock &)> &f) {
  eachPara(model, ParagraphVisitor{f, {}, {}});
}

} // namespace tessaro
