// The characters of a model's text that stand in the document as text: not list labels (which
// numbering makes), not note numbers or equation text (which no text element holds), not the
// page numbers of running headers and footers.
#pragma once

#include "core/records.h"

#include <QString>

#include <vector>

namespace tessaro {

// One flag per character of the model's text.
std::vector<char> realChars(const DocumentModel &model);

// The flagged characters in order, as removed text is written from them.
QString realText(const DocumentModel &model);

// The model's tokens with those that stand wholly outside the text (a list label such as "3.")
// keyed apart: compared with such tokens, they match only each other, never a written word or
// sign that reads the same.
TokenList keyedApart(const DocumentModel &model);

} // namespace tessaro
