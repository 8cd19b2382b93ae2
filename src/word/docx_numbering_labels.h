// Numbering labels of list paragraphs: the counters that run through one model build and the
// label text each numbered paragraph gets from them.
#pragma once

#include "word/numbering_defs.h"
#include "word/word_props.h"

#include <QHash>
#include <QString>

#include <map>
#include <set>
#include <utility>

namespace tessaro {

// The counters of one build: one set per abstract numbering, so that every numId pointing to the
// same abstract numbering continues the same list, and the start overrides already applied.
struct NumberingCounters {
  QHash<QString, std::map<int, long long>>
      counters; // abstractNumId → level → counter (unset: absent)
  std::set<std::pair<QString, int>> usedOverrides; // (numId, level)
};

struct NumLabel {
  QString text; // may be empty: the level still applies
  const NumberingLevel *level = nullptr;
};

// Advances the counters for a paragraph with properties `p` (its numId and ilvl) and returns its
// label; absent, with nothing changed, when no numbering level applies.
std::optional<NumLabel> numLabel(NumberingCounters &state, const NumberingDefs &defs,
                                 const ParaProps &p);

} // namespace tessaro
