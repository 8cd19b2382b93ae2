// Writing the differences between an original and the new version into the new version's Word
// parts as tracked revisions: removed text as deletions, added text as insertions, all by one
// author at one moment.
#pragma once

#include "core/records.h"
#include "export/revision_plan.h"

#include <QDateTime>
#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace tessaro {

inline const QString REVISION_AUTHOR = QStringLiteral("Tessaro");

// The date every revision of one export carries: UTC, ISO 8601 without fractional seconds.
QString revisionDate(const QDateTime &when);

// Writes the differences into the parts that own the pieces' elements. `a`: the original's
// model with tokens; `b`: the new version's model with tokens, whose text the pieces' offsets
// refer to; `pieces`: in document order; `hunks`: text hunks between `a` and `b`. `body` is the
// main document's body, which takes removed text when the new version has no text element at all.
// Returns the parts' documents that received revisions.
std::vector<pugi::xml_node> markRevisions(const DocumentModel &a, const DocumentModel &b,
                                          const std::vector<MarkPiece> &pieces,
                                          const std::vector<Hunk> &hunks, const QString &date,
                                          pugi::xml_node body);

} // namespace tessaro
