#include "core/refine_diff.h"

#include <algorithm>

namespace tessaro {

WordDiff wordDiff(std::span<const int32_t> a, std::span<const int32_t> b, int32_t maxEdits) {
  const auto n = static_cast<int32_t>(a.size());
  const auto m = static_cast<int32_t>(b.size());
  maxEdits = std::clamp(maxEdits, 0, n + m);
  // The furthest x reached on each diagonal k = x - y after d edits, for every d searched:
  // d's slice holds k = -d .. d and starts at d².
  std::vector<int32_t> trace;
  const auto at = [&](int32_t d, int32_t k) -> int32_t & {
    return trace[static_cast<size_t>(d) * static_cast<size_t>(d) + static_cast<size_t>(k + d)];
  };
  // Whether step d on diagonal k came down from diagonal k + 1 (a word of b inserted) rather
  // than across from k - 1 (a word of a removed).
  const auto cameDown = [&](int32_t d, int32_t k) {
    return k == -d || (k != d && at(d - 1, k - 1) < at(d - 1, k + 1));
  };
  WordDiff out;
  int32_t bestD = 0, bestK = 0, bestReach = -1;
  int32_t endD = -1;
  for (int32_t d = 0; d <= maxEdits && endD < 0; ++d) {
    trace.resize(trace.size() + static_cast<size_t>(2 * d + 1), -1);
    for (int32_t k = -d; k <= d; k += 2) {
      int32_t x = d == 0 ? 0 : cameDown(d, k) ? at(d - 1, k + 1) : at(d - 1, k - 1) + 1;
      int32_t y = x - k;
      while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) {
        ++x;
        ++y;
      }
      at(d, k) = x;
      // Points past either end are not on any path; they lead nowhere back inside.
      if (x <= n && y <= m && x + y > bestReach) {
        bestReach = x + y;
        bestD = d;
        bestK = k;
      }
      if (x >= n && y >= m) {
        endD = d;
        bestD = d;
        bestK = k;
        break;
      }
    }
  }
  out.complete = endD >= 0;
  // Back from the chosen point: each step of d came from the diagonal before it, then slid along
  // its own diagonal over equal words.
  int32_t k = bestK;
  int32_t x = at(bestD, k);
  for (int32_t d = bestD; d > 0; --d) {
    const bool down = cameDown(d, k);
    const int32_t pk = down ? k + 1 : k - 1;
    const int32_t px = at(d - 1, pk);
    const int32_t slideFrom = down ? px : px + 1;
    if (x > slideFrom) {
      out.runs.push_back({slideFrom, slideFrom - k, x - slideFrom});
    }
    x = px;
    k = pk;
  }
  if (x > 0) {
    out.runs.push_back({0, 0, x});
  }
  std::reverse(out.runs.begin(), out.runs.end());
  return out;
}

} // namespace tessaro
