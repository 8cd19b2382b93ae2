#include "print/page_pairing.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tessaro {
namespace {

// Prefix maximum over the new version's pages: the best chain ending before page j.
class BestChain {
public:
  explicit BestChain(int n) : m_tree(static_cast<size_t>(n) + 1, {0, -1}) {}

  // The heaviest chain whose last pair is on a page before `b`: (weight, index of that pair).
  std::pair<long long, int> before(int b) const {
    std::pair<long long, int> best{0, -1};
    for (int i = b; i > 0; i -= i & -i) {
      best = std::max(best, m_tree[static_cast<size_t>(i)]);
    }
    return best;
  }

  void put(int b, std::pair<long long, int> chain) {
    for (int i = b + 1; i < static_cast<int>(m_tree.size()); i += i & -i) {
      m_tree[static_cast<size_t>(i)] = std::max(m_tree[static_cast<size_t>(i)], chain);
    }
  }

private:
  std::vector<std::pair<long long, int>> m_tree;
};

} // namespace

std::vector<SharedText> sharedText(const ComparisonResult &result, const TokenPage &pageOf) {
  std::map<std::pair<int, int>, int> counts;
  for (const Segment &s : result.segs) {
    if (!s.eq) {
      continue;
    }
    auto last = counts.end();
    for (int k = 0; k < s.a1 - s.a0 && s.b0 + k < s.b1; ++k) {
      const auto a = pageOf(0, s.a0 + k);
      const auto b = pageOf(1, s.b0 + k);
      if (!a || !b) {
        continue;
      }
      const std::pair<int, int> key{*a, *b};
      if (last == counts.end() || last->first != key) {
        last = counts.try_emplace(key, 0).first;
      }
      ++last->second;
    }
  }
  std::vector<SharedText> out;
  out.reserve(counts.size());
  for (const auto &[key, n] : counts) {
    out.push_back({key.first, key.second, n});
  }
  return out;
}

std::vector<PagePair> pairPages(int pagesA, int pagesB, std::vector<SharedText> shared) {
  std::erase_if(shared, [&](const SharedText &s) {
    return s.a < 0 || s.a >= pagesA || s.b < 0 || s.b >= pagesB || s.tokens <= 0;
  });
  // By page of the original, and within one page from the last page of the new version back, so
  // that two pairs of one original page never chain.
  std::sort(shared.begin(), shared.end(), [](const SharedText &x, const SharedText &y) {
    return x.a != y.a ? x.a < y.a : x.b > y.b;
  });
  BestChain chains(pagesB);
  std::vector<int> previous(shared.size(), -1);
  std::pair<long long, int> best{0, -1};
  for (size_t i = 0; i < shared.size(); ++i) {
    const auto [weight, from] = chains.before(shared[i].b);
    previous[i] = from;
    const std::pair<long long, int> chain{weight + shared[i].tokens, static_cast<int>(i)};
    chains.put(shared[i].b, chain);
    best = std::max(best, chain);
  }
  std::vector<std::pair<int, int>> anchors;
  for (int i = best.second; i >= 0; i = previous[static_cast<size_t>(i)]) {
    anchors.emplace_back(shared[static_cast<size_t>(i)].a, shared[static_cast<size_t>(i)].b);
  }
  std::reverse(anchors.begin(), anchors.end());
  anchors.emplace_back(pagesA, pagesB); // the end closes the last gap

  std::vector<PagePair> pairs;
  int a = 0, b = 0;
  for (const auto &[anchorA, anchorB] : anchors) {
    while (a < anchorA || b < anchorB) {
      PagePair pair;
      if (a < anchorA) {
        pair.a = a++;
      }
      if (b < anchorB) {
        pair.b = b++;
      }
      pairs.push_back(pair);
    }
    if (anchorA < pagesA) {
      pairs.push_back({anchorA, anchorB});
      a = anchorA + 1;
      b = anchorB + 1;
    }
  }
  return pairs;
}

} // namespace tessaro
