#include "core/compare.h"

#include "core/big_arrays.h"
#include "core/matcher.h"
#include "core/tokenizer_p.h"

#include <map>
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

std::vector<Segment> segments(const TokenMatches &m, int na, int nb) {
  std::vector<Segment> segs;
  int i = 0;
  int j = 0;
  for (const MatchRun &run : m.runs) {
    if (run.i > i || run.j > j) {
      segs.push_back({false, i, run.i, j, run.j});
    }
    segs.push_back({true, run.i, run.i + run.len, run.j, run.j + run.len});
    i = run.i + run.len;
    j = run.j + run.len;
  }
  if (i < na || j < nb) {
    segs.push_back({false, i, na, j, nb});
  }
  return segs;
}

int tokens(const Segment &s) { return (s.a1 - s.a0) + (s.b1 - s.b0); }

// Small equal islands between two changes join them into one change.
std::vector<Segment> absorbIslands(const std::vector<Segment> &segs) {
  std::vector<Segment> out;
  out.reserve(segs.size());
  for (size_t k = 0; k < segs.size(); ++k) {
    const Segment &s = segs[k];
    if (s.eq && !out.empty() && !out.back().eq && k + 1 < segs.size() && !segs[k + 1].eq) {
      const Segment &next = segs[k + 1];
      const int len = s.a1 - s.a0;
      const int around = tokens(out.back()) + tokens(next);
      if (len <= 1 || (len <= 3 && around >= 4 * len)) {
        out.back().a1 = next.a1;
        out.back().b1 = next.b1;
        ++k;
        continue;
      }
    }
    out.push_back(s);
  }
  return out;
}

std::vector<Hunk> hunksOf(const std::vector<Segment> &segs) {
  std::vector<Hunk> hunks;
  for (const Segment &s : segs) {
    if (s.eq) {
      continue;
    }
    Hunk h;
    h.id = static_cast<int>(hunks.size());
    h.a0 = s.a0;
    h.a1 = s.a1;
    h.b0 = s.b0;
    h.b1 = s.b1;
    h.type = s.a0 == s.a1   ? QStringLiteral("add")
             : s.b0 == s.b1 ? QStringLiteral("del")
                            : QStringLiteral("mod");
    hunks.push_back(std::move(h));
  }
  return hunks;
}

// A pure removal and a pure addition of the same keys, at least five tokens long, are one move.
// Equal number runs are runs that compare equal.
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
    if (del.partner) {
      continue;
    }
    del.type = add.type = QStringLiteral("move");
    del.partner = add.id;
    del.moveSide = 0;
    add.partner = del.id;
    add.moveSide = 1;
  }
}

} // namespace

ComparisonResult compare(const TokenList &a, const TokenList &b) {
  const KeyNumbers kn = keyNumbers(a, b);
  const std::span<const int32_t> ka = kn.a.empty() ? std::span<const int32_t>(a.kid) : kn.a;
  const std::span<const int32_t> kb = kn.b;
  const TokenMatches m = matchTokens(ka, kb);
  ComparisonResult r;
  const int total = a.n + b.n;
  r.sim = total == 0 ? 1.0 : 2.0 * static_cast<double>(m.pairs) / total;
  r.segs = absorbIslands(segments(m, a.n, b.n));
  r.hunks = hunksOf(r.segs);
  pairMoves(r.hunks, ka, kb);
  return r;
}

} // namespace tessaro
