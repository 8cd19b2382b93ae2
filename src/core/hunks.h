// From matched runs to the list of changes: unequal segments, small equal islands absorbed,
// one hunk per unequal segment, and the order in which the hunks are listed.
#pragma once

#include "core/matcher.h"
#include "core/records.h"

#include <vector>

namespace tessaro {

// Equal and unequal segments in turn, covering `na` left and `nb` right tokens.
std::vector<Segment> segments(const TokenMatches &m, int na, int nb);

// Small equal islands between two changes join them into one change.
std::vector<Segment> absorbIslands(const std::vector<Segment> &segs);

// One hunk per unequal segment, numbered from 0.
std::vector<Hunk> hunksOf(const std::vector<Segment> &segs);

// Orders hunks by their place on the left (the inner edits of a move after its removal half),
// then on the right, and numbers them again, keeping `partner` and `inMove` pointing at the
// same hunks.
void orderHunks(std::vector<Hunk> &hunks);

} // namespace tessaro
