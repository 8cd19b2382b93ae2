/*
 * Builds a mask over a model's text and can filter the text through it. The flags start as all
 * ones and are only cleared, so a model without labels or element-less text pieces keeps every
 * character.
 */
#include "export/real_text.h"

#include "export/model_paragraphs.h"

#include <algorithm>

namespace tessaro {

std::vector<char> realChars(const DocumentModel &model) {
  std::vector<char> real(static_cast<size_t>(model.text.size()), 1);
  // Both ends are clamped to the mask, since `para.le + 1` can lie past the last character when a
  // label ends the text.
  const auto clear = [&real](int from, int to) {
    from = std::clamp(from, 0, static_cast<int>(real.size()));
    to = std::clamp(to, from, static_cast<int>(real.size()));
    std::fill(real.begin() + from, real.begin() + to, 0);
  };
  eachPara(model, [&](const ParagraphBlock &para) {
    if (para.label) {
      clear(para.ls, para.le + 1); // the label and the space after it
    }
    for (const Piece &piece : para.pieces) {
      if (piece.t == PieceType::Text && !piece.el) {
        clear(piece.s, piece.e);
      }
    }
  });
  return real;
}

QString realText(const DocumentModel &model) {
  const std::vector<char> real = realChars(model);
  QString out;
  out.reserve(model.text.size());
  for (qsizetype i = 0; i < model.text.size(); ++i) {
    if (real[static_cast<size_t>(i)]) {
      out += model.text.at(i);
    }
  }
  return out;
}

} // namespace tessaro
