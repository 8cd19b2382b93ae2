// Pairing equal tokens of two sides: common ends, unique anchors, and a bounded table between.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessaro {

struct TokenMatches {
  std::vector<int32_t> MA; // left token indices, strictly increasing
  std::vector<int32_t> MB; // matching right token indices, strictly increasing
};

// `a` and `b` are the two sides' key numbers.
TokenMatches matchTokens(std::span<const int32_t> a, std::span<const int32_t> b);

} // namespace tessaro
