// The check a Word export passes before it is handed over: read back by our own reader, its
// tracked changes accepted give the new version's words and rejected the original's; how many
// of its paragraphs read exactly is told.
#pragma once

#include "core/records.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tessaro {

// The tokens the check compares for a side that is not a Word document: those of the characters
// that stand as text (list labels, which numbering makes, and note numbers are left out), as
// they can be written.
TokenList realTokens(const DocumentModel &model);

// What a view of the export must read: a Word side's paragraphs in the order of its text, each
// with its tabs and line breaks and without list labels or note numbers, exact but for spaces at
// its ends; and the side's tokens.
struct ViewReference {
  std::optional<std::vector<QString>> paragraphs; // Word sides only
  TokenList tokens;
};
ViewReference viewReference(const DocumentModel &model);

struct ExportCheckFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How closely the views read their references: every paragraph exactly, or the same words with
// a paragraph or a separation of its own (`difference` names the first).
struct ExportFit {
  std::string difference;
  bool exact() const { return difference.empty(); }
};

// Throws ExportCheckFailed naming the first difference when the accepted view does not have the
// words of `revised` or the rejected view those of `original`; else tells how closely they read.
ExportFit checkWordExport(const QByteArray &docx, const ViewReference &original,
                          const ViewReference &revised);

} // namespace tessaro
