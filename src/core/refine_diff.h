// The shortest word diff of two short stretches, within a bounded number of differences: what
// the matcher falls back on where no word anchors a long stretch, and what the refinement of
// coarse changes runs inside them.
#pragma once

#include "core/matcher.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro {

struct WordDiff {
  std::vector<MatchRun> runs; // equal runs, offsets from the stretches' starts, in order
  // Whether the two ends met within the bound; when not, the runs lead as far along both sides
  // as the search came.
  bool complete = false;
};

// Myers' greedy search for the fewest insertions and removals turning `a` into `b`, stopped
// after `maxEdits` of them. Work and memory grow with (|a| + |b|) * maxEdits and maxEdits².
WordDiff wordDiff(std::span<const int32_t> a, std::span<const int32_t> b, int32_t maxEdits);

} // namespace tessaro
