#include "nav/page_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {
namespace {

// How far past an offset without a box the next drawn character is looked for.
constexpr int PROBE = 256;

// The page of the first drawn character at or after `offset`, or a page past every page.
int pageFrom(int offset, int textLength, const CharBoxAt &boxAt) {
  const int end = std::min(textLength, offset + PROBE);
  for (int o = offset; o < end; ++o) {
    if (const auto box = boxAt(o)) {
      return box->page;
    }
  }
  return std::numeric_limits<int>::max();
}

// The first offset whose page (as pageFrom finds it) is at least `page`.
int firstOffsetOf(int page, int textLength, const CharBoxAt &boxAt) {
  int lo = 0;
  int hi = textLength;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (pageFrom(mid, textLength, boxAt) < page) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

double gap(double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0; }

} // namespace

std::vector<PlacedChar> charsOnPage(int textLength, int page, const CharBoxAt &boxAt) {
  std::vector<PlacedChar> chars;
  const int first = firstOffsetOf(page, textLength, boxAt);
  const int last = firstOffsetOf(page + 1, textLength, boxAt);
  for (int o = first; o < last; ++o) {
    if (const auto box = boxAt(o); box && box->page == page && box->rect.height() > 0) {
      chars.push_back({o, box->rect});
    }
  }
  return chars;
}

std::optional<int> caretAt(const std::vector<PlacedChar> &chars, QPointF point) {
  const PlacedChar *best = nullptr;
  double bestLine = 0;
  double bestAcross = 0;
  for (const PlacedChar &c : chars) {
    const double line = gap(point.y(), c.rect.top(), c.rect.bottom());
    const double across = gap(point.x(), c.rect.left(), c.rect.right());
    if (!best || line < bestLine - 0.5 || (std::abs(line - bestLine) <= 0.5 && across < bestAcross)) {
      best = &c;
      bestLine = line;
      bestAcross = across;
    }
  }
  if (!best) {
    return std::nullopt;
  }
  return point.x() < best->rect.center().x() ? best->offset : best->offset + 1;
}

} // namespace tessaro
