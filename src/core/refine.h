// A second look at the stretches the matching left changed: where the two sides of one still
// share most of their words, a bounded word diff runs inside it, so that only the words that
// differ stay changes.
#pragma once

#include "core/matcher.h"

#include <cstdint>
#include <span>

namespace tessaro {

// Adds to `m` the pairs found inside its unmatched stretches of REFINE_MIN_WORDS or more a side
// whose sides agree on REFINE_MIN_AGREEMENT of their words or more. `a` and `b` are the sides'
// key numbers.
void refineMatches(TokenMatches &m, std::span<const int32_t> a, std::span<const int32_t> b);

inline constexpr int32_t REFINE_MIN_WORDS = 40;
inline constexpr double REFINE_MIN_AGREEMENT = 0.6; // of the longer side's words, with repeats

} // namespace tessaro
