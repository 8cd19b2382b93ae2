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

// The same walk, told also where each table row begins and ends (rows of nested tables too).
struct ParagraphVisitor {
  std::function<void(const ParagraphBlock &)> para;
  std::function<void()> rowBegin, rowEnd; // optional
};
void eachPara(const DocumentModel &model, const ParagraphVisitor &v);

} // namespace tessaro
