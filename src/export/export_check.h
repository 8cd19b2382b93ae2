// The check a Word export passes before it is handed over: read back by our own reader, its
// tracked changes accepted give the new version's text and rejected the original's.
#pragma once

#include "core/records.h"

#include <QByteArray>

namespace tessaro {

// Throws std::runtime_error naming the first difference. Texts are compared as the comparison
// sees them (by tokens), over the characters that stand as text in the document: list labels,
// which numbering makes, and note numbers are left out on both sides.
void checkWordExport(const QByteArray &docx, const DocumentModel &original,
                     const DocumentModel &revised);

} // namespace tessaro
