/*
 * Builds the change list in stages: gaps between matched runs become unequal segments, short equal
 * stretches are folded into the changes around them, and each unequal segment left becomes a hunk.
 * Ranges are half-open token indices, a for the left and b for the right. Ids start as vector
 * positions, which lets orderHunks translate references after sorting.
 */
#include "core/hunks.h"

#include <algorithm>

namespace tessaro {
namespace {

int tokens(const Segment &s) { return (s.a1 - s.a0) + (s.b1 - s.b0); }

} // namespace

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

std::vector<Segment> absorbIslands(const std::vector<Segment> &segs) {
  std::vector<Segment> out;
  out.reserve(segs.size());
  for (size_t k = 0; k < segs.size(); ++k) {
    const Segment &s = segs[k];
    if (s.eq && !out.empty() && !out.back().eq && k + 1 < segs.size() && !segs[k + 1].eq) {
      const Segment &next = segs[k + 1];
      const int len = s.a1 - s.a0;
      const int around = tokens(out.back()) + tokens(next);
      // A 2-token island goes when the changes beside it hold at least 8 tokens, both sides
      // counted; one of 4 or more stays.
      if (len <= 1 || (len <= 3 && around >= 4 * len)) {
        // The grown change stays at the back of out, so the next island is weighed against it; ++k
        // skips the segment merged here.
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
    h.type = s.a0 == s.a1 ? HunkType::Add : s.b0 == s.b1 ? HunkType::Del : HunkType::Mod;
    hunks.push_back(std::move(h));
  }
  return hunks;
}

void orderHunks(std::vector<Hunk> &hunks) {
  // Ids are positions before the sort; stable_sort keeps that order among equal places.
  std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk &x, const Hunk &y) {
    if (x.a0 != y.a0) {
      return x.a0 < y.a0;
    }
    if (x.inMove.has_value() != y.inMove.has_value()) {
      return y.inMove.has_value();
    }
    return x.b0 < y.b0;
  });
  // Filled completely before any reference is renumbered, as one may point further down the list.
  // Sorted ids 0, 2, 1 give newId[2] = 1.
  std::vector<int> newId(hunks.size(), -1);
  for (size_t i = 0; i < hunks.size(); ++i) {
    const int old = hunks[i].id;
    if (old >= 0 && static_cast<size_t>(old) < newId.size()) {
      newId[static_cast<size_t>(old)] = static_cast<int>(i);
    }
  }
  const auto renumber = [&](std::optional<int> &ref) {
    if (ref && *ref >= 0 && static_cast<size_t>(*ref) < newId.size()) {
      ref = newId[static_cast<size_t>(*ref)];
    }
  };
  for (size_t i = 0; i < hunks.size(); ++i) {
    hunks[i].id = static_cast<int>(i);
    renumber(hunks[i].partner);
    renumber(hunks[i].inMove);
  }
}

} // namespace tessaro
