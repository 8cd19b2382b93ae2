#include "core/compare.h"

#include "core/big_arrays.h"
#include "core/hunks.h"
#include "core/matcher.h"
#include "core/moves.h"
#include "core/refine.h"
#include "core/tokenizer_p.h"

#include <span>

namespace tessaro {
namespace {

// The key numbers of both sides, as one dictionary shared by both would give them: the left
// side's key indices are already its numbers (distinct keys in order of first appearance); a
// right key takes the left's number when the left has it, else the next free one.
struct KeyNumbers {
  std::vector<int32_t> a, b; // `a` stays empty while the left side's own indices serve
};

KeyNumbers keyNumbers(const TokenList &a, const TokenList &b) {
  // Texts of many distinct words miss the cache on every key: each slot is fetched a few keys
  // ahead.
  constexpr int AHEAD = 12;
  KeyTable left(static_cast<size_t>(a.keyCount()));
  for (int c = 0; c < a.keyCount(); ++c) {
    if (c + AHEAD < a.keyCount()) {
      left.prefetch(a.keyHash[static_cast<size_t>(c + AHEAD)]);
    }
    left.insert(a.keyHash[static_cast<size_t>(c)], c);
  }
  std::vector<int32_t> ofKey(static_cast<size_t>(b.keyCount()));
  int32_t next = a.keyCount();
  for (int c = 0; c < b.keyCount(); ++c) {
    if (c + AHEAD < b.keyCount()) {
      left.prefetch(b.keyHash[static_cast<size_t>(c + AHEAD)]);
    }
    const int32_t found =
        left.find(b.key(c), b.keyHash[static_cast<size_t>(c)], [&](int32_t k) { return a.key(k); });
    ofKey[static_cast<size_t>(c)] = found >= 0 ? found : next++;
  }
  KeyNumbers kn;
  resizeForFill(kn.b, b.kid.size());
  for (size_t t = 0; t < b.kid.size(); ++t) {
    kn.b[t] = ofKey[static_cast<size_t>(b.kid[t])];
  }
  // Automatic labels on both sides compare as one key, whatever their numbers say; a side
  // without them keeps its typed labels as text.
  if (!a.labels.empty() && !b.labels.empty()) {
    kn.a = a.kid;
    for (const int32_t t : a.labels) {
      kn.a[static_cast<size_t>(t)] = next;
    }
    for (const int32_t t : b.labels) {
      kn.b[static_cast<size_t>(t)] = next;
    }
  }
  return kn;
}

} // namespace

ComparisonResult compare(const TokenList &a, const TokenList &b) {
  const KeyNumbers kn = keyNumbers(a, b);
  const std::span<const int32_t> ka = kn.a.empty() ? std::span<const int32_t>(a.kid) : kn.a;
  const std::span<const int32_t> kb = kn.b;
  TokenMatches m = matchTokens(ka, kb);
  refineMatches(m, ka, kb);
  ComparisonResult r;
  const int total = a.n + b.n;
  r.sim = total == 0 ? 1.0 : 2.0 * static_cast<double>(m.pairs) / total;
  r.segs = absorbIslands(segments(m, a.n, b.n));
  r.hunks = hunksOf(r.segs);
  pairMoves(r.hunks, ka, kb);
  pairEditedMoves(r.hunks, ka, kb);
  orderHunks(r.hunks);
  return r;
}

} // namespace tessaro
