#include "core/moves.h"

#include "core/hunks.h"
#include "core/matcher.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

namespace tessaro {
namespace {

void makeMove(Hunk &del, Hunk &add) {
  del.type = add.type = HunkType::Move;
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
      out[t] = local.try_emplace(keys[t], static_cast<int32_t>(local.size())).first->second;
    }
    return out;
  };
  const std::vector<int32_t> la = renumber(a);
  const std::vector<int32_t> lb = renumber(b);
  return matchTokens(la, lb);
}

bool closeInSize(int64_t n, int64_t m) {
  // Sides of very different lengths cannot reach the share.
  return 2 * std::min(n, m) >= EDITED_MOVE_MIN_SHARE * static_cast<double>(n + m);
}


// A removal and an addition elsewhere that hold one block of text, lightly edited. A side that
// is a modification holds the block among other words: only the stretch from its first word in
// common with the other side to its last is the block.
struct EditedMove {
  int removal = 0, addition = 0; // hunk ids
  int a0 = 0, a1 = 0, b0 = 0, b1 = 0; // the block on each side
  TokenMatches inside; // from a0 and b0
  double share = 0;
};

std::optional<EditedMove> editedMove(const Hunk &del, const Hunk &add, std::span<const int32_t> ka,
                                     std::span<const int32_t> kb) {
  TokenMatches m = matchBlocks(ka.subspan(del.a0, del.a1 - del.a0), kb.subspan(add.b0, add.b1 - add.b0));
  if (m.runs.empty()) {
    return std::nullopt;
  }
  EditedMove move{del.id, add.id, del.a0, del.a1, add.b0, add.b1, {}, 0};
  // Words before the first in common and after the last belong to the block as far as the
  // other side has such words too: an edit at the block's edge.
  // Such a word that equals the first (last) word of the rest of its hunk on the other side is
  // that word's match, not the block's.
  const MatchRun &first = m.runs.front();
  const MatchRun &last = m.runs.back();
  int head = std::min(first.i, first.j);
  int tail = std::min(del.a1 - del.a0 - last.i - last.len, add.b1 - add.b0 - last.j - last.len);
  const auto edge = [](int &words, std::span<const int32_t> keys, int from, int step,
                       std::span<const int32_t> otherKeys, int o0, int o1) {
    if (o0 < o1) {
      const int32_t stop = otherKeys[static_cast<size_t>(step > 0 ? o0 : o1 - 1)];
      for (int k = 0; k < words; ++k) {
        if (keys[static_cast<size_t>(from + step * k)] == stop) {
          words = k;
        }
      }
    }
  };
  if (del.type != HunkType::Del) {
    edge(head, ka, del.a0 + first.i - 1, -1, kb, del.b0, del.b1);
    edge(tail, ka, del.a0 + last.i + last.len, 1, kb, del.b0, del.b1);
  }
  if (add.type != HunkType::Add) {
    edge(head, kb, add.b0 + first.j - 1, -1, ka, add.a0, add.a1);
    edge(tail, kb, add.b0 + last.j + last.len, 1, ka, add.a0, add.a1);
  }
  if (del.type != HunkType::Del) {
    move.a0 = del.a0 + first.i - head;
    move.a1 = del.a0 + last.i + last.len + tail;
  }
  if (add.type != HunkType::Add) {
    move.b0 = add.b0 + first.j - head;
    move.b1 = add.b0 + last.j + last.len + tail;
  }
  const int n = move.a1 - move.a0;
  const int k = move.b1 - move.b0;
  move.share = 2.0 * static_cast<double>(m.pairs) / (n + k);
  if (n < EDITED_MOVE_MIN_TOKENS || k < EDITED_MOVE_MIN_TOKENS ||
      move.share < EDITED_MOVE_MIN_SHARE) {
    return std::nullopt;
  }
  for (MatchRun &r : m.runs) {
    r.i -= move.a0 - del.a0;
    r.j -= move.b0 - add.b0;
  }
  move.inside = std::move(m);
  return move;
}

// The changes of a stretch, matched on its own: its equal words drop out of it.
void addChanges(std::vector<Hunk> &out, int a0, int a1, int b0, int b1, std::span<const int32_t> ka,
                std::span<const int32_t> kb) {
  if (a0 == a1 && b0 == b1) {
    return;
  }
  const TokenMatches m = matchBlocks(ka.subspan(a0, a1 - a0), kb.subspan(b0, b1 - b0));
  for (Hunk h : hunksOf(absorbIslands(segments(m, a1 - a0, b1 - b0)))) {
    h.id = static_cast<int>(out.size());
    h.a0 += a0;
    h.a1 += a0;
    h.b0 += b0;
    h.b1 += b0;
    out.push_back(std::move(h));
  }
}

// The hunks again, each move's two hunks cut where the block lies inside a modification: the
// block becomes the move's half, the words before and after it changes of their own.
void applyEditedMoves(std::vector<Hunk> &hunks, const std::vector<EditedMove> &moves,
                      std::span<const int32_t> ka, std::span<const int32_t> kb) {
  std::map<int, const EditedMove *> asRemoval, asAddition;
  for (const EditedMove &m : moves) {
    asRemoval[m.removal] = &m;
    asAddition[m.addition] = &m;
  }
  std::vector<Hunk> out;
  out.reserve(hunks.size() + 4 * moves.size());
  std::map<const EditedMove *, std::pair<int, int>> halves; // removal and addition half ids
  std::map<int, int> newId; // of the hunks kept whole, for the partners of exact moves
  for (const Hunk &h : hunks) {
    const auto del = asRemoval.find(h.id);
    const auto add = asAddition.find(h.id);
    if (del == asRemoval.end() && add == asAddition.end()) {
      newId[h.id] = static_cast<int>(out.size());
      out.push_back(h);
      out.back().id = newId[h.id];
      continue;
    }
    // The block on its side, and the rest of the hunk before and after it; the rest's words on
    // the other side stay with the part before the block, or after it where none is before.
    const bool removal = del != asRemoval.end();
    const EditedMove &m = *(removal ? del->second : add->second);
    const int from = removal ? m.a0 : m.b0;
    const int to = removal ? m.a1 : m.b1;
    const int start = removal ? h.a0 : h.b0;
    const int end = removal ? h.a1 : h.b1;
    const bool restBefore = from > start;
    Hunk half;
    half.type = HunkType::Move;
    if (removal) {
      half.a0 = from;
      half.a1 = to;
      half.b0 = half.b1 = restBefore ? h.b1 : h.b0;
      addChanges(out, h.a0, from, h.b0, restBefore ? h.b1 : h.b0, ka, kb);
    } else {
      half.b0 = from;
      half.b1 = to;
      half.a0 = half.a1 = restBefore ? h.a1 : h.a0;
      addChanges(out, h.a0, restBefore ? h.a1 : h.a0, h.b0, from, ka, kb);
    }
    half.id = static_cast<int>(out.size());
    (removal ? halves[&m].first : halves[&m].second) = half.id;
    out.push_back(half);
    if (removal) {
      addChanges(out, to, end, restBefore ? h.b1 : h.b0, h.b1, ka, kb);
    } else {
      addChanges(out, restBefore ? h.a1 : h.a0, h.a1, to, end, ka, kb);
    }
  }
  // The halves of exact moves were kept whole: their partners by their new ids.
  for (Hunk &h : out) {
    if (h.partner) {
      h.partner = newId.at(*h.partner);
    }
  }
  for (const EditedMove &m : moves) {
    const auto [del, add] = halves[&m];
    makeMove(out[static_cast<size_t>(del)], out[static_cast<size_t>(add)]);
    for (Hunk inner : hunksOf(absorbIslands(segments(m.inside, m.a1 - m.a0, m.b1 - m.b0)))) {
      inner.id = static_cast<int>(out.size());
      inner.a0 += m.a0;
      inner.a1 += m.a0;
      inner.b0 += m.b0;
      inner.b1 += m.b0;
      inner.inMove = add;
      out.push_back(std::move(inner));
    }
  }
  hunks = std::move(out);
}

} // namespace

void pairMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka, std::span<const int32_t> kb) {
  const auto run = [](std::span<const int32_t> keys, int from, int to) {
    return std::vector<int32_t>(keys.begin() + from, keys.begin() + to);
  };
  std::map<std::vector<int32_t>, int> removals;
  for (const Hunk &h : hunks) {
    if (h.type == HunkType::Del && h.a1 - h.a0 >= MOVE_MIN_TOKENS) {
      removals[run(ka, h.a0, h.a1)] = h.id;
    }
  }
  if (removals.empty()) {
    return;
  }
  for (Hunk &add : hunks) {
    if (add.type != HunkType::Add || add.b1 - add.b0 < MOVE_MIN_TOKENS) {
      continue;
    }
    const auto found = removals.find(run(kb, add.b0, add.b1));
    if (found == removals.end()) {
      continue;
    }
    Hunk &del = hunks[static_cast<size_t>(found->second)];
    if (!del.partner) {
      makeMove(del, add);
    }
  }
}

void pairEditedMoves(std::vector<Hunk> &hunks, std::span<const int32_t> ka,
                     std::span<const int32_t> kb) {
  std::unordered_map<uint32_t, std::vector<int>> removalsBySketch;
  for (const Hunk &h : hunks) {
    if (h.type != HunkType::Add && !h.partner && h.a1 - h.a0 >= EDITED_MOVE_MIN_TOKENS) {
      for (const uint32_t s : sketch(ka.subspan(h.a0, h.a1 - h.a0))) {
        removalsBySketch[s].push_back(h.id);
      }
    }
  }
  if (removalsBySketch.empty()) {
    return;
  }
  std::vector<char> taken(hunks.size(), 0);
  std::vector<EditedMove> moves;
  for (const Hunk &add : hunks) {
    if (add.type == HunkType::Del || add.partner || taken[static_cast<size_t>(add.id)] ||
        add.b1 - add.b0 < EDITED_MOVE_MIN_TOKENS) {
      continue;
    }
    const std::span<const int32_t> addKeys = kb.subspan(add.b0, add.b1 - add.b0);
    std::map<int, int> shared; // removal id -> sketch hashes in common
    for (const uint32_t s : sketch(addKeys)) {
      const auto found = removalsBySketch.find(s);
      if (found == removalsBySketch.end()) {
        continue;
      }
      for (const int id : found->second) {
        const Hunk &del = hunks[static_cast<size_t>(id)];
        const bool pure = del.type == HunkType::Del && add.type == HunkType::Add;
        if (id != add.id && !taken[static_cast<size_t>(id)] &&
            (!pure || closeInSize(del.a1 - del.a0, add.b1 - add.b0))) {
          ++shared[id];
        }
      }
    }
    std::vector<std::pair<int, int>> ranked(shared.begin(), shared.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &p, const auto &q) { return p.second > q.second; });
    ranked.resize(std::min(ranked.size(), CANDIDATES));
    std::optional<EditedMove> best;
    for (const auto &[id, common] : ranked) {
      std::optional<EditedMove> m = editedMove(hunks[static_cast<size_t>(id)], add, ka, kb);
      if (m && (!best || m->share > best->share)) {
        best = std::move(m);
      }
    }
    if (best) {
      taken[static_cast<size_t>(best->removal)] = taken[static_cast<size_t>(add.id)] = 1;
      moves.push_back(std::move(*best));
    }
  }
  if (!moves.empty()) {
    applyEditedMoves(hunks, moves, ka, kb);
  }
}

} // namespace tessaro
