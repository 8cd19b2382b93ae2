// The linear text of a Word model: header, body and footer read once in order, every numbering
// label and piece given its offsets, every picture its visual item.
#pragma once

#include "word/docx_model.h"

#include <QString>

#include <vector>

namespace tessaro {

// What a walk appends to: the model's text, its visual items and its role ranges.
struct TextWalk {
  QString &text;
  std::vector<VisualItem> &vis;
  std::vector<RoleRange> &roles;
};

// Appends the text of `blocks`, their pictures and the Label ranges of their numbering labels and
// note numbers, writing `ls`, `le`, `s`, `e` and `vi` into the blocks and pieces.
void walk(std::vector<Block> &blocks, TextWalk &out);

} // namespace tessaro
