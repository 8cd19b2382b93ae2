#include "core/matcher.h"

#include "core/big_arrays.h"
#include "core/limits.h"
#include "core/refine_diff.h"

#include <algorithm>
#include <cstdint>

namespace tessaro {
namespace {

struct Pair {
  int32_t i, j;
};

// A chain of repeated words with fewer members than one in this many words of a stretch leaves
// it to phrases.
constexpr int64_t SPARSE_CHAIN = 8;

// One piece of pending work: a range pair to match, or a run of pairs to record as they are.
struct Work {
  bool isRange;
  int32_t al, ah, bl, bh; // range: a[al..ah), b[bl..bh); run: pairs (al+k, bl+k) for k < ah
};

class Matcher {
public:
  Matcher(std::span<const int32_t> a, std::span<const int32_t> b) : m_a(a), m_b(b) {
    int32_t keys = 0;
    for (const int32_t k : a) {
      keys = std::max(keys, k + 1);
    }
    for (const int32_t k : b) {
      keys = std::max(keys, k + 1);
    }
    resizeForFill(m_countA, static_cast<size_t>(keys));
    resizeForFill(m_countB, static_cast<size_t>(keys));
    resizeForFill(m_posB, static_cast<size_t>(keys));
    m_repeatedBudget = 16 * (static_cast<int64_t>(a.size()) + static_cast<int64_t>(b.size())) +
                       (1 << 20);
  }

  TokenMatches run() {
    // An explicit stack in place of recursion: items are pushed in reverse so that they are
    // taken, and the pairs recorded, in increasing order.
    m_stack.push_back({true, 0, static_cast<int32_t>(m_a.size()), 0,
                       static_cast<int32_t>(m_b.size())});
    while (!m_stack.empty()) {
      const Work w = m_stack.back();
      m_stack.pop_back();
      if (w.isRange) {
        step(w.al, w.ah, w.bl, w.bh);
      } else {
        record(w.al, w.bl, w.ah);
      }
    }
    return std::move(m_out);
  }

private:
  // Records the pairs (i + k, j + k) for k < len.
  void record(int32_t i, int32_t j, int32_t len = 1) {
    std::vector<MatchRun> &runs = m_out.runs;
    if (!runs.empty() && runs.back().i + runs.back().len == i &&
        runs.back().j + runs.back().len == j) {
      runs.back().len += len;
    } else {
      runs.push_back({i, j, len});
    }
    m_out.pairs += len;
  }

  void step(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    const int32_t from = al;
    while (al < ah && bl < bh && m_a[al] == m_b[bl]) {
      ++al;
      ++bl;
    }
    if (al > from) {
      record(from, bl - (al - from), al - from);
    }
    int32_t tail = 0;
    while (al < ah && bl < bh && m_a[ah - 1] == m_b[bh - 1]) {
      --ah;
      --bh;
      ++tail;
    }
    if (tail > 0) {
      m_stack.push_back({false, ah, tail, bh, 0});
    }
    if (al == ah || bl == bh) {
      return;
    }
    std::vector<Pair> chain = anchors(al, ah, bl, bh);
    if (chain.empty()) {
      if (static_cast<int64_t>(ah - al) * (bh - bl) <= limits::LCS_MAX_CELLS) {
        lcs(al, ah, bl, bh);
        return;
      }
      // Copies of a text pair copy with copy on their repeated words; where that ties only a
      // few words together, the text is not so much repeated as made of common words, and
      // phrases found once on each side anchor better.
      chain = repeatedAnchors(al, ah, bl, bh);
      if (static_cast<int64_t>(chain.size()) * SPARSE_CHAIN < std::min(ah - al, bh - bl)) {
        std::vector<Pair> phrases = phraseAnchors(al, ah, bl, bh);
        if (phrases.size() > chain.size()) {
          chain = std::move(phrases);
        }
      }
      if (chain.empty()) {
        windowedDiff(al, ah, bl, bh);
        return;
      }
    }
    // Gap after the last anchor first, since the stack is taken from the back. Anchors that
    // follow one another on both sides are one run, with no gap between them to look at.
    int32_t nextA = ah;
    int32_t nextB = bh;
    for (auto it = chain.rbegin(); it != chain.rend();) {
      const Pair last = *it;
      int32_t len = 1;
      for (++it; it != chain.rend() && it->i == last.i - len && it->j == last.j - len; ++it) {
        ++len;
      }
      pushRange(last.i + 1, nextA, last.j + 1, nextB);
      nextA = last.i - len + 1;
      nextB = last.j - len + 1;
      m_stack.push_back({false, nextA, len, nextB, 0});
    }
    pushRange(al, nextA, bl, nextB);
  }

  // A range empty on either side matches nothing: it is not even stacked.
  void pushRange(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    if (al < ah && bl < bh) {
      m_stack.push_back({true, al, ah, bl, bh});
    }
  }

  // Tokens unique on both sides within the ranges, reduced to their longest chain in both orders.
  std::vector<Pair> anchors(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    // Counts stop at two: only whether a key is unique matters.
    for (int32_t i = al; i < ah; ++i) {
      uint8_t &count = m_countA[static_cast<size_t>(m_a[i])];
      count += count < 2;
    }
    for (int32_t j = bl; j < bh; ++j) {
      const auto k = static_cast<size_t>(m_b[j]);
      m_countB[k] += m_countB[k] < 2;
      m_posB[k] = j;
    }
    std::vector<Pair> candidates;
    for (int32_t i = al; i < ah; ++i) {
      const auto k = static_cast<size_t>(m_a[i]);
      if (m_countA[k] == 1 && m_countB[k] == 1) {
        candidates.push_back({i, m_posB[k]});
      }
    }
    for (int32_t i = al; i < ah; ++i) {
      m_countA[static_cast<size_t>(m_a[i])] = 0;
    }
    for (int32_t j = bl; j < bh; ++j) {
      m_countB[static_cast<size_t>(m_b[j])] = 0;
    }
    return longestChain(std::move(candidates));
  }

  // Where no word is unique on both sides but the text is not repeated, as in prose of common
  // words: runs of PHRASE words that occur once on each side anchor instead, at their first word.
  // Paid from the same budget as the repeated keys.
  std::vector<Pair> phraseAnchors(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    constexpr int32_t PHRASE = 4;
    if (ah - al < PHRASE || bh - bl < PHRASE) {
      return {};
    }
    const int64_t cost = static_cast<int64_t>(ah - al) + (bh - bl);
    if (m_repeatedSpent + cost > m_repeatedBudget) {
      return {};
    }
    m_repeatedSpent += cost;
    // Each phrase start as one number, sorted: its hash above, the side and position below, so
    // that equal phrases meet with the left's first. A collision of hashes only makes a phrase
    // look repeated; a phrase taken is compared in full.
    const auto hashAt = [](std::span<const int32_t> keys, int32_t from) {
      uint64_t h = 0;
      for (int32_t t = 0; t < PHRASE; ++t) {
        h = (h ^ static_cast<uint32_t>(keys[static_cast<size_t>(from + t)])) * 0x100000001b3ULL;
        h ^= h >> 29;
      }
      return h & 0xffffffff00000000ULL;
    };
    constexpr uint64_t RIGHT = uint64_t{1} << 31;
    std::vector<uint64_t> starts;
    starts.reserve(static_cast<size_t>(cost));
    for (int32_t i = al; i + PHRASE <= ah; ++i) {
      starts.push_back(hashAt(m_a, i) | static_cast<uint32_t>(i));
    }
    for (int32_t j = bl; j + PHRASE <= bh; ++j) {
      starts.push_back(hashAt(m_b, j) | RIGHT | static_cast<uint32_t>(j));
    }
    std::sort(starts.begin(), starts.end());
    std::vector<Pair> candidates;
    const auto hashOf = [](uint64_t s) { return s >> 32; };
    for (size_t g = 0; g < starts.size();) {
      size_t end = g + 1;
      while (end < starts.size() && hashOf(starts[end]) == hashOf(starts[g])) {
        ++end;
      }
      if (end - g == 2 && (starts[g] & RIGHT) == 0 && (starts[g + 1] & RIGHT) != 0) {
        const auto i = static_cast<int32_t>(starts[g] & (RIGHT - 1));
        const auto j = static_cast<int32_t>(starts[g + 1] & (RIGHT - 1));
        if (std::equal(m_a.begin() + i, m_a.begin() + i + PHRASE, m_b.begin() + j)) {
          candidates.push_back({i, j});
        }
      }
      g = end;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Pair &x, const Pair &y) { return x.i < y.i; });
    return longestChain(std::move(candidates));
  }

  // Where no token is unique on both sides, as in text repeated several times: the keys that
  // occur as often on the left as on the right, the k-th occurrence on the left paired with the
  // k-th on the right, so that the k-th copy meets the k-th copy; failing those, the first
  // occurrences of every key both sides have. The passes are paid from a budget in proportion
  // to the input, so that no text can make the recursion quadratic.
  std::vector<Pair> repeatedAnchors(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    const int64_t cost = static_cast<int64_t>(ah - al) + (bh - bl);
    if (m_repeatedSpent + cost > m_repeatedBudget) {
      return {};
    }
    m_repeatedSpent += cost;
    if (m_fullA.empty()) {
      m_fullA.assign(m_countA.size(), 0);
      m_fullB.assign(m_countA.size(), 0);
      m_group.assign(m_countA.size(), -1);
      m_used.assign(m_countA.size(), 0);
    }
    for (int32_t i = al; i < ah; ++i) {
      ++m_fullA[static_cast<size_t>(m_a[i])];
    }
    for (int32_t j = bl; j < bh; ++j) {
      ++m_fullB[static_cast<size_t>(m_b[j])];
    }
    bool sameCount = false;
    for (int32_t j = bl; j < bh && !sameCount; ++j) {
      const auto k = static_cast<size_t>(m_b[j]);
      sameCount = m_fullA[k] == m_fullB[k];
    }
    // The right side's positions of each key taken, grouped by key in `m_positions`.
    int32_t next = 0;
    for (int32_t j = bl; j < bh; ++j) {
      const auto k = static_cast<size_t>(m_b[j]);
      const bool taken = sameCount ? m_fullA[k] == m_fullB[k] : m_fullA[k] > 0;
      if (taken && m_group[k] < 0) {
        m_group[k] = next;
        next += m_fullB[k];
      }
    }
    m_positions.resize(static_cast<size_t>(next));
    for (int32_t j = bl; j < bh; ++j) {
      const auto k = static_cast<size_t>(m_b[j]);
      if (m_group[k] >= 0) {
        m_positions[static_cast<size_t>(m_group[k] + m_used[k]++)] = j;
      }
    }
    for (int32_t j = bl; j < bh; ++j) {
      m_used[static_cast<size_t>(m_b[j])] = 0;
    }
    // A pair is kept only where its neighbours agree too, CONTEXT on each side (or up to the
    // range's ends): the k-th occurrences of a common word meet by chance once an edit upstream
    // has shifted its count, and one such pair in the chain ties the wrong stretches together.
    constexpr int32_t CONTEXT = 2;
    const auto agreeAround = [&](int32_t i, int32_t j) {
      for (int32_t d = 1; d <= CONTEXT; ++d) {
        if (i - d >= al && j - d >= bl && m_a[i - d] != m_b[j - d]) {
          return false;
        }
        if (i + d < ah && j + d < bh && m_a[i + d] != m_b[j + d]) {
          return false;
        }
      }
      return true;
    };
    std::vector<Pair> candidates;
    for (int32_t i = al; i < ah; ++i) {
      const auto k = static_cast<size_t>(m_a[i]);
      if (m_group[k] >= 0 && m_used[k] < m_fullB[k]) {
        const int32_t j = m_positions[static_cast<size_t>(m_group[k] + m_used[k]++)];
        if (agreeAround(i, j)) {
          candidates.push_back({i, j});
        }
      }
    }
    for (int32_t i = al; i < ah; ++i) {
      const auto k = static_cast<size_t>(m_a[i]);
      m_fullA[k] = 0;
      m_used[k] = 0;
    }
    for (int32_t j = bl; j < bh; ++j) {
      const auto k = static_cast<size_t>(m_b[j]);
      m_fullB[k] = 0;
      m_group[k] = -1;
    }
    return longestChain(std::move(candidates));
  }

  // The last resort for a long stretch: the shortest word diff in windows that follow the
  // alignment as it drifts, each window's first half kept before the next one starts where the
  // kept part ends, so that the common text is found in time linear in the stretch.
  void windowedDiff(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    constexpr int32_t WINDOW = 2048;
    constexpr int32_t WINDOW_EDITS = 256;
    while (al < ah && bl < bh) {
      const int32_t wa = std::min(WINDOW, ah - al);
      const int32_t wb = std::min(WINDOW, bh - bl);
      const bool last = wa == ah - al && wb == bh - bl;
      const WordDiff diff = wordDiff(m_a.subspan(static_cast<size_t>(al), static_cast<size_t>(wa)),
                                     m_b.subspan(static_cast<size_t>(bl), static_cast<size_t>(wb)),
                                     WINDOW_EDITS);
      // The window's far end cuts the text where it pleases: what lies near it waits for the
      // next window, unless the window holds the rest of the stretch.
      const int32_t keepBefore = last && diff.complete ? wa + wb : (wa + wb) / 2;
      int32_t nextA = al, nextB = bl;
      for (const MatchRun &r : diff.runs) {
        if (r.i + r.j >= keepBefore) {
          break;
        }
        record(al + r.i, bl + r.j, r.len);
        nextA = al + r.i + r.len;
        nextB = bl + r.j + r.len;
      }
      if (last && diff.complete) {
        return;
      }
      if (nextA == al && nextB == bl) {
        // Nothing kept: the next window starts where the common text starts, or, with none in
        // sight, past the first half of this one on both sides.
        const bool far = !diff.runs.empty();
        nextA = al + (far ? diff.runs.front().i : std::max(1, wa / 2));
        nextB = bl + (far ? diff.runs.front().j : std::max(1, wb / 2));
      }
      al = nextA;
      bl = nextB;
    }
  }

  // Patience sorting: piles whose tops' j increase; each pair remembers the top of the pile
  // before its own as its predecessor. The tops' j are kept apart from the pairs, so that the
  // binary search reads one small array. The chain is gathered in place of the pairs.
  static std::vector<Pair> longestChain(std::vector<Pair> pairs) {
    if (pairs.empty()) {
      return {};
    }
    std::vector<int32_t> tops; // index into pairs of each pile's top
    std::vector<int32_t> topJ; // j of each pile's top
    std::vector<int32_t> pred(pairs.size(), -1);
    for (size_t p = 0; p < pairs.size(); ++p) {
      const int32_t j = pairs[p].j;
      // Text that kept its order adds to the last pile: try that before searching.
      const auto pile = !topJ.empty() && j > topJ.back()
                            ? topJ.end()
                            : std::upper_bound(topJ.begin(), topJ.end(), j);
      const auto at = static_cast<size_t>(pile - topJ.begin());
      pred[p] = at > 0 ? tops[at - 1] : -1;
      if (at == tops.size()) {
        tops.push_back(static_cast<int32_t>(p));
        topJ.push_back(j);
      } else {
        tops[at] = static_cast<int32_t>(p);
        topJ[at] = j;
      }
    }
    // Chain members are marked by flipping their i, then moved to the front in their order.
    for (int32_t p = tops.back(); p >= 0; p = pred[static_cast<size_t>(p)]) {
      pairs[static_cast<size_t>(p)].i = ~pairs[static_cast<size_t>(p)].i;
    }
    size_t kept = 0;
    for (const Pair &pair : pairs) {
      if (pair.i < 0) {
        pairs[kept++] = {~pair.i, pair.j};
      }
    }
    pairs.resize(kept);
    return pairs;
  }

  // The classic longest common subsequence, only where the table stays small.
  void lcs(int32_t al, int32_t ah, int32_t bl, int32_t bh) {
    const int64_t n = ah - al;
    const int64_t m = bh - bl;
    if (n * m > limits::LCS_MAX_CELLS) {
      return;
    }
    const int64_t w = m + 1;
    m_table.assign(static_cast<size_t>((n + 1) * w), 0);
    const auto cell = [&](int64_t i, int64_t j) -> uint16_t & {
      return m_table[static_cast<size_t>(i * w + j)];
    };
    for (int64_t i = n - 1; i >= 0; --i) {
      for (int64_t j = m - 1; j >= 0; --j) {
        if (m_a[al + i] == m_b[bl + j]) {
          cell(i, j) = static_cast<uint16_t>(cell(i + 1, j + 1) + 1);
        } else {
          cell(i, j) = std::max(cell(i + 1, j), cell(i, j + 1));
        }
      }
    }
    int64_t i = 0;
    int64_t j = 0;
    while (i < n && j < m) {
      if (m_a[al + i] == m_b[bl + j]) {
        record(static_cast<int32_t>(al + i), static_cast<int32_t>(bl + j));
        ++i;
        ++j;
      } else if (cell(i + 1, j) >= cell(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }

  std::span<const int32_t> m_a;
  std::span<const int32_t> m_b;
  std::vector<uint8_t> m_countA, m_countB;
  std::vector<int32_t> m_posB;
  std::vector<uint16_t> m_table;
  // Full counts and grouped positions for repeated text, made when first needed.
  std::vector<int32_t> m_fullA, m_fullB, m_group, m_used, m_positions;
  int64_t m_repeatedSpent = 0;
  int64_t m_repeatedBudget = 0;
  std::vector<Work> m_stack;
  TokenMatches m_out;
};

} // namespace

TokenMatches matchTokens(std::span<const int32_t> a, std::span<const int32_t> b) {
  return Matcher(a, b).run();
}

} // namespace tessaro
