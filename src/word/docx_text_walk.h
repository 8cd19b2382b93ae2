// The linear text of a Word model: header, body and footer read once in order, every numbering
// label and piece given its offsets, every picture its visual item.
#pragma once

#include "word/docx_model.h"

#include <QString>

#include <vector>

namespace tessaro {

// Appends the text of `blocks` to `text` and their pictures to `vis`, writing `ls`, `le`, `s`,
// `e` and `vi` into the blocks and pieces.
void walk(std::vector<Block> &blocks, QString &text, std::vector<VisualItem> &vis);

} // namespace tessaro
