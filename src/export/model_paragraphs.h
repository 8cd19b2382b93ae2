// The paragraphs of a Word model in text order: headers, body, notes, footers, cells row by row.
#pragma once

#include "word/docx_model.h"

#include <functional>

namespace tessaro {

// Calls `f` for every paragraph block of a Word model in the order of its text (the other
// headers, the shown header, the body with its notes and text boxes, the other footers, the shown
// footer; inside a table every paragraph of every cell, row by row and cell by cell). Nothing for
// a model of another kind.
void eachPara(const DocumentModel &model, const std::function<void(const ParagraphBlock &)> &f);

} // namespace tessaro
