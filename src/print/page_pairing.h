// Which page of the original faces which page of the new version when the two are printed side by
// side: pages that hold the same text share a sheet, whatever their numbers.
#pragma once

#include "core/records.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessaro {

// How much text page `a` of the original shares with page `b` of the new version.
struct SharedText {
  int a = 0, b = 0; // page indexes from 0
  int tokens = 0;   // equal tokens on both
};

// The equal tokens of the comparison counted by the pages they stand on; `pageOf(side, token)`
// is the page index of a token, none where it is not drawn.
using TokenPage = std::function<std::optional<int>(int side, int token)>;
std::vector<SharedText> sharedText(const ComparisonResult &result, const TokenPage &pageOf);

// One sheet of the side-by-side print: the page of each side on it, none for an empty slot.
struct PagePair {
  std::optional<int> a, b;
  friend bool operator==(const PagePair &, const PagePair &) = default;
};

// Every page of both sides once, in order on each side. The pairs that share the most text in
// order (the heaviest chain of increasing pairs) face each other; between two such pairs the
// pages left over face each other in order, and a side's surplus gets sheets of its own with the
// other slot empty.
std::vector<PagePair> pairPages(int pagesA, int pagesB, std::vector<SharedText> shared);

} // namespace tessaro
