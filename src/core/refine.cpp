#include "core/refine.h"

#include "core/refine_diff.h"

#include <algorithm>
#include <vector>

namespace tessaro {
namespace {

// Stretches longer than this a side are left as they are: the matching has already looked at
// them in windows of this order.
constexpr int32_t MAX_WORDS = 50'000;
// The word diff stops past this many differences in one stretch, and the whole pass past this
// much work (words sorted and diff steps), so that no text makes it slow.
constexpr int32_t MAX_EDITS = 1024;
constexpr int64_t WORK_PER_WORD = 64;
constexpr int64_t MIN_WORK = int64_t{1} << 24;

// The words of either side that the other side holds too, counted with repeats.
int32_t commonWords(std::span<const int32_t> a, std::span<const int32_t> b) {
  std::vector<int32_t> x(a.begin(), a.end());
  std::vector<int32_t> y(b.begin(), b.end());
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  size_t i = 0, j = 0;
  int64_t common = 0;
  while (i < x.size() && j < y.size()) {
    if (x[i] == y[j]) {
      ++common;
      ++i;
      ++j;
    } else if (x[i] < y[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return static_cast<int32_t>(common);
}

} // namespace

void refineMatches(TokenMatches &m, std::span<const int32_t> a, std::span<const int32_t> b) {
  int64_t budget = std::max<int64_t>(
      MIN_WORK, WORK_PER_WORD * (static_cast<int64_t>(a.size()) + static_cast<int64_t>(b.size())));
  std::vector<MatchRun> out;
  out.reserve(m.runs.size());
  const auto add = [&](MatchRun r) {
    if (!out.empty() && out.back().i + out.back().len == r.i && out.back().j + out.back().len == r.j) {
      out.back().len += r.len;
    } else {
      out.push_back(r);
    }
  };
  int32_t i = 0, j = 0;
  const auto gap = [&](int32_t ah, int32_t bh) {
    const int32_t n = ah - i;
    const int32_t k = bh - j;
    if (n < REFINE_MIN_WORDS || k < REFINE_MIN_WORDS || n > MAX_WORDS || k > MAX_WORDS) {
      return;
    }
    const int64_t sortCost = static_cast<int64_t>(n + k) * 8;
    if (sortCost > budget) {
      return;
    }
    budget -= sortCost;
    const auto x = a.subspan(static_cast<size_t>(i), static_cast<size_t>(n));
    const auto y = b.subspan(static_cast<size_t>(j), static_cast<size_t>(k));
    const int32_t common = commonWords(x, y);
    if (common < REFINE_MIN_AGREEMENT * std::max(n, k)) {
      return;
    }
    // The words that are not common are differences in any case; twice as many again leave
    // room for common words out of order.
    const int32_t maxEdits = std::min(MAX_EDITS, 3 * (n + k - 2 * common) + 16);
    const int64_t diffCost = static_cast<int64_t>(n + k) * maxEdits;
    if (diffCost > budget) {
      return;
    }
    budget -= diffCost;
    for (const MatchRun &r : wordDiff(x, y, maxEdits).runs) {
      add({i + r.i, j + r.j, r.len});
      m.pairs += r.len;
    }
  };
  for (const MatchRun &r : m.runs) {
    gap(r.i, r.j);
    add(r);
    i = r.i + r.len;
    j = r.j + r.len;
  }
  gap(static_cast<int32_t>(a.size()), static_cast<int32_t>(b.size()));
  m.runs = std::move(out);
}

} // namespace tessaro
