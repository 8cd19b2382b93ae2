#include "export/real_text.h"

#include "core/tokenizer.h"

#include "export/model_paragraphs.h"

#include <algorithm>
#include <unordered_map>

namespace tessaro {

std::vector<char> realChars(const DocumentModel &model) {
  std::vector<char> real(static_cast<size_t>(model.text.size()), 1);
  const auto clear = [&real](int from, int to) {
    from = std::clamp(from, 0, static_cast<int>(real.size()));
    to = std::clamp(to, from, static_cast<int>(real.size()));
    std::fill(real.begin() + from, real.begin() + to, 0);
  };
  // A running page number is never compared; written as text it would be a number that no
  // longer follows its page.
  for (const RoleRange &r : model.roles) {
    if (r.role == TextRole::PageNumber) {
      clear(r.s, r.e);
    }
  }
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

TokenList keyedApart(const DocumentModel &model) {
  TokenList tk = model.tk;
  const std::vector<char> real = realChars(model);
  std::unordered_map<int32_t, int32_t> apart; // key of a real token → key of an outside one
  for (size_t i = 0; i < static_cast<size_t>(tk.n); ++i) {
    if (std::any_of(real.begin() + tk.s[i], real.begin() + tk.e[i], [](char r) { return r; })) {
      continue;
    }
    auto it = apart.find(tk.kid[i]);
    if (it == apart.end()) {
      // No token of a text begins with a control character and goes on.
      const QString key = QChar(0x01) + tk.key(tk.kid[i]).toString();
      it = apart.emplace(tk.kid[i], appendKey(tk, key)).first;
    }
    tk.kid[i] = it->second;
  }
  return tk;
}

} // namespace tessaro
