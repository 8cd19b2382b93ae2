// The check a Word export passes before it is handed over: read back by our own reader, its
// tracked changes accepted give the new version's text and rejected the original's.
#pragma once

#include "core/records.h"

#include <QByteArray>

namespace tessaro {

// The tokens the check compares: those of the characters that stand as text in the document
// (list labels, which numbering makes, and note numbers are left out), as they can be written.
TokenList realTokens(const DocumentModel &model);

// Throws std::runtime_error naming the first difference: the accepted view must have the tokens
// `revised`, the rejected view `original` (both from realTokens).
void checkWordExport(const QByteArray &docx, const TokenList &original, const TokenList &revised);

} // namespace tessaro
