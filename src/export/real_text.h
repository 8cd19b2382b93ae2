// The characters of a model's text that stand in the document as text: not list labels (which
// numbering makes) and not note numbers or equation text (which no text element holds).
#pragma once

#include "core/records.h"

#include <QString>

#include <vector>

namespace tessaro {

// One flag per character of the model's text; every character of a model other than Word's.
std::vector<char> realChars(const DocumentModel &model);

// The flagged characters in order, as removed text is written from them.
QString realText(const DocumentModel &model);

} // namespace tessaro
