// Selecting text on the pages by dragging: where each character of a side's text stands on a page,
// which character a point falls on, and the text between two of them.
#pragma once

#include "views/page_plan.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessaro {

// The box of the character at a text offset, when it is drawn.
using CharBoxAt = std::function<std::optional<CharBox>(int offset)>;

struct PlacedChar {
  int offset = 0;
  QRectF rect; // page pixels at zoom 1
};

// The drawn characters of page `page`, in text order. The side's text runs through its pages in
// order, so the page's stretch of text is found by halving; characters without a box (breaks,
// inserted separators) are left out.
std::vector<PlacedChar> charsOnPage(int textLength, int page, const CharBoxAt &boxAt);

// The caret position nearest `point` (page pixels) among `chars`: the line nearest the point
// first, then the character on it; before a character when the point is on its left half, after
// it otherwise. None on a page without text.
std::optional<int> caretAt(const std::vector<PlacedChar> &chars, QPointF point);

// The selection between two caret positions, in either order: [from, to).
inline std::pair<int, int> selectionRange(int anchor, int focus) {
  return anchor < focus ? std::pair{anchor, focus} : std::pair{focus, anchor};
}

} // namespace tessaro
