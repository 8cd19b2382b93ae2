/*
 * Turns separate removals and additions of the same text into the two halves of a move. One pass
 * looks up exact token sequences in a map; the other shortlists removals by shared sketch hashes,
 * matches the best few in full and appends the remaining differences as inner hunks. Both passes
 * index the hunk vector by id, so on entry each hunk's id must equal its position.
 */
#include "core/moves.h"

#include "core/hunks.h"
#include "core/matcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace tessaro {
namespace {

void makeMove(Hunk &del, Hunk &add) {
  del.type = add.type = QStringLiteral("move");
  del.partner = add.id;
  del.moveSide = 0;
  add.partner = del.id;
  add.moveSide = 1;
}

// The sketch of a block: the smallest few hashes of its distinct keys. Two blocks with most of
// their words in common share most of their sketches, so candidates are found without
// comparing every removal with every addition.
constexpr size_t SKETCH = 8;
constexpr size_t CANDIDATES = 4; // removals compared in full with one addition

// Every step can be undone (a shift-xor or an odd multiplier), so distinct keys never collide
// here; equal keys hash alike on both sides, which makes the sketches comparable.
uint32_t mix(int32_t key) {
  auto x = static_cast<uint32_t>(key);
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::vector<uint32_t> sketch(std::span<const int32_t> keys) {
  std::vector<uint32_t> h(keys.size());
  std::transform(keys.begin(), keys.end(), h.begin(), mix);
  std::sort(h.begin(), h.end());
  // Repeats go before the cut, so a frequent word takes one place in the sketch and each hash
  // lists a removal once.
  h.erase(std::unique(h.begin(), h.end()), h.end());
  h.resize(std::min(h.size(), SKETCH));
  return h;
}

// The matches between two blocks, on keys numbered afresh so that the matcher's tables stay
// the size of the blocks.
TokenMatches matchBlocks(std::span<const int32_t> a, std::span<const int32_t> b) {
  std::unordered_map<int32_t, int32_t> local;
  local.reserve(a.size() + b.size());
  const auto renumber = [&](std::span<const int32_t> keys) {
    std::vector<int32_t> out(keys.size());
    for (size_t t = 0; t < keys.size(); ++t) {
      // The size is read before the insertion, so a new key gets the next free number and a known
      // one keeps its own: 900, 7, 900 becomes 0, 1, 0. Both sides share the map, which keeps
      // equal keys equal across them.
      out[t] = local.try_emplace(keys[t], static_cast<int32_t>(local.size())).first->second;
    }
    return out;
  };
  const std::vector<int32_t> la = renumber(a);
  const std::vector<int32_t> lb = renumber(b);
  return matchTokens(la, lb);
}

// At most min(n, m) tokens can pair, so this is the upper bound of the share computed later: 12
// against 18 tokens gives 24 >= 24 and passes, 12 against 19 gives 24 < 24.8 and is dropped.
bool closeInSize(int64_t n, int64_t m) {
  // Sides of very different lengths cannot reach the share.
  return 2 * std::min(n, m) >= EDITED_MOVE_MIN_SHARE * static_cast<double>(n + m);
}

} // namespace

void pairMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka, std::span<const int32_t> kb) {
  const auto run = [](std::span<const int32_t> keys, int from, int to) {
    return std::vector<int32_t>(keys.begin() + from, keys.begin() + to);
  };
  std::map<std::vector<int32_t>, int> removals;
  for (const Hunk &h : hunks) {
    if (h.type == u"del" && h.a1 - h.a0 >= MOVE_MIN_TOKENS) {
      removals[run(ka, h.a0, h.a1)] = h.id;
    }
  }
  if (removals.empty()) {
    return;
  }
  for (Hunk &add : hunks) {
    if (add.type != u"add" || add.b1 - add.b0 < MOVE_MIN_TOKENS) {
      continue;
    }
    const auto found = removals.find(run(kb, add.b0, add.b1));
    if (found == removals.end()) {
      continue;
    }
    Hunk &del = hunks[static_cast<size_t>(found->second)];
    // Equal removals share one map entry, so a second equal addition finds the same removal; the
    // first pairing stands.
    if (!del.partner) {
      makeMove(del, add);
    }
  }
}

void pairEditedMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka,
                     std::span<const int32_t> kb) {
  std::unordered_map<uint32_t, std::vector<int>> removalsBySketch;
  for (const Hunk &h : hunks) {
    if (h.type == u"del" && h.a1 - h.a0 >= EDITED_MOVE_MIN_TOKENS) {
      for (const uint32_t s : sketch(ka.subspan(h.a0, h.a1 - h.a0))) {
        removalsBySketch[s].push_back(h.id);
      }
    }
  }
  if (removalsBySketch.empty()) {
    return;
  }
  // Inner edits are appended during the loop; the old size keeps them from being taken as
  // additions to pair.
  const size_t before = hunks.size();
  for (size_t x = 0; x < before; ++x) {
    if (hunks[x].type != u"add" || hunks[x].b1 - hunks[x].b0 < EDITED_MOVE_MIN_TOKENS) {
      continue;
    }
    // A copy, because the push_back below may reallocate the vector and leave references dangling.
    const Hunk add = hunks[x];
    const std::span<const int32_t> addKeys = kb.subspan(add.b0, add.b1 - add.b0);
    std::map<int, int> shared; // removal id -> sketch hashes in common
    for (const uint32_t s : sketch(addKeys)) {
      const auto found = removalsBySketch.find(s);
      if (found == removalsBySketch.end()) {
        continue;
      }
      for (const int id : found->second) {
        const Hunk &del = hunks[static_cast<size_t>(id)];
        // The index is not updated after a pairing, so the type check is what skips removals that
        // have already become moves.
        if (del.type == u"del" && closeInSize(del.a1 - del.a0, add.b1 - add.b0)) {
          ++shared[id];
        }
      }
    }
    std::vector<std::pair<int, int>> ranked(shared.begin(), shared.end());
    // The map yields ascending ids and the sort is stable, so among equal counts the lower id
    // ranks first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &p, const auto &q) { return p.second > q.second; });
    ranked.resize(std::min(ranked.size(), CANDIDATES));
    int best = -1;
    double bestShare = EDITED_MOVE_MIN_SHARE;
    TokenMatches bestMatch;
    for (const auto &[id, common] : ranked) {
      const Hunk &del = hunks[static_cast<size_t>(id)];
      TokenMatches m = matchBlocks(ka.subspan(del.a0, del.a1 - del.a0), addKeys);
      const double share =
          2.0 * static_cast<double>(m.pairs) / ((del.a1 - del.a0) + (add.b1 - add.b0));
      // A share right at the minimum counts: 10 pairs between 12 and 13 tokens give 20 / 25 = 0.8.
      // On a tie the later candidate wins.
      if (share >= bestShare) {
        best = id;
        bestShare = share;
        bestMatch = std::move(m);
      }
    }
    if (best < 0) {
      continue;
    }
    Hunk &del = hunks[static_cast<size_t>(best)];
    makeMove(del, hunks[x]);
    const Hunk removal = del;
    for (Hunk inner : hunksOf(absorbIslands(
             segments(bestMatch, removal.a1 - removal.a0, add.b1 - add.b0)))) {
      // The id is the position the hunk is about to take, and the offsets, counted from the start
      // of each block, are shifted to the whole text: 3 in a removal starting at 100 becomes 103.
      inner.id = static_cast<int>(hunks.size());
      inner.a0 += removal.a0;
      inner.a1 += removal.a0;
      inner.b0 += add.b0;
      inner.b1 += add.b0;
      inner.inMove = add.id;
      hunks.push_back(std::move(inner));
    }
  }
}

} // namespace tessaro
