#include "core/compare.h"

#include "core/matcher.h"

#include <QHash>

#include <map>

namespace tessaro {
namespace {

// One number per distinct key, shared by both sides: the left side's keys first.
std::pair<std::vector<int32_t>, std::vector<int32_t>> keyNumbers(const TokenList &a,
                                                                  const TokenList &b) {
  // Each side's distinct keys are in order of first appearance, so numbering them in that order
  // numbers the tokens in order of first appearance too.
  QHash<QString, int32_t> dict;
  dict.reserve(static_cast<qsizetype>(a.keys.size() + b.keys.size()));
  const auto number = [&](const TokenList &t) {
    std::vector<int32_t> ofKey;
    ofKey.reserve(t.keys.size());
    for (const QString &k : t.keys) {
      auto it = dict.constFind(k);
      if (it == dict.constEnd()) {
        it = dict.insert(k, static_cast<int32_t>(dict.size()));
      }
      ofKey.push_back(*it);
    }
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(t.n));
    for (const int32_t kid : t.kid) {
      out.push_back(ofKey[static_cast<size_t>(kid)]);
    }
    return out;
  };
  auto na = number(a);
  auto nb = number(b);
  return {std::move(na), std::move(nb)};
}

std::vector<Segment> segments(const TokenMatches &m, int na, int nb) {
  std::vector<Segment> segs;
  int i = 0;
  int j = 0;
  for (size_t k = 0; k < m.MA.size(); ++k) {
    const int mi = m.MA[k];
    const int mj = m.MB[k];
    if (mi > i || mj > j) {
      segs.push_back({false, i, mi, j, mj});
    }
    if (!segs.empty() && segs.back().eq && segs.back().a1 == mi && segs.back().b1 == mj) {
      ++segs.back().a1;
      ++segs.back().b1;
    } else {
      segs.push_back({true, mi, mi + 1, mj, mj + 1});
    }
    i = mi + 1;
    j = mj + 1;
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
// Key numbers stand for the keys one to one, so equal number runs are equal key texts.
void pairMoves(std::vector<Hunk> &hunks, const std::vector<int32_t> &ka,
               const std::vector<int32_t> &kb) {
  const auto run = [](const std::vector<int32_t> &keys, int from, int to) {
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
  const auto [ka, kb] = keyNumbers(a, b);
  const TokenMatches m = matchTokens(ka, kb);
  ComparisonResult r;
  const int total = a.n + b.n;
  r.sim = total == 0 ? 1.0 : 2.0 * static_cast<double>(m.MA.size()) / total;
  r.segs = absorbIslands(segments(m, a.n, b.n));
  r.hunks = hunksOf(r.segs);
  pairMoves(r.hunks, ka, kb);
  return r;
}

} // namespace tessaro
