// Pairing equal tokens of two sides: common ends, unique anchors, and a bounded table between;
// repeated keys paired copy with copy where no key is unique, a bounded word diff in windows
// that follow the alignment past that.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro {

// Left tokens i .. i + len - 1 match right tokens j .. j + len - 1.
struct MatchRun {
  int32_t i = 0, j = 0, len = 0;
  friend bool operator==(const MatchRun &, const MatchRun &) = default;
};

// The matched pairs as runs, in increasing order on both sides; a run never continues where the
// one before it ends on both sides (the two would be one run).
struct TokenMatches {
  std::vector<MatchRun> runs;
  int64_t pairs = 0; // matched tokens on each side
};

// `a` and `b` are the two sides' key numbers.
TokenMatches matchTokens(std::span<const int32_t> a, std::span<const int32_t> b);

} // namespace tessaro
