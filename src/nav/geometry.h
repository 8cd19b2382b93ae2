// Where every change and every page lies in the two panes, which heights correspond, and the
// mapping from a height in one pane to the matching height in the other. All heights are content
// heights of one pane: pixels down from the top of its scrollable content, zoom included, so they
// do not change while the pane scrolls.
#pragma once

#include "core/records.h"
#include "views/page_plan.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tessaro {

// The reading line: both panes are kept level this far down their visible height.
inline constexpr double READING_LINE = 0.35;

// A drawn mark: the page it stands on and its index among that page's marks.
struct MarkRef {
  int page = 0;
  int mark = 0;
};

// Where one hunk is marked in one pane.
struct HunkBox {
  double y0 = 0, y1 = 0;
  std::vector<MarkRef> els; // in drawing order
  bool caretOnly = true;    // every element is a caret or a ghost: no ruler tick
};

// One pane's page column as placed on screen.
struct PanePlacement {
  const RenderedSide *side = nullptr;
  std::vector<double> pageTop;  // content height of each page's top
  std::vector<double> pageLeft; // content x of each page's left edge
  double zoom = 1;
  double height = 0; // the pane's total scroll height
};

// Pairs of content heights known to show the same place of the text: `a` strictly increasing
// by more than 0.5 px, `b` never decreasing.
struct Anchors {
  std::vector<double> a, b;
};

struct Geometry {
  std::array<std::map<int, HunkBox>, 2> boxes;
  Anchors anchors;
};

// The top of token `token` of side `side`, or none when it has no drawn position.
using TokenTop = std::function<std::optional<double>(int side, int token)>;

// The boxes of every hunk marked in the pane; quiet copies of headers and footers count for
// nothing.
std::map<int, HunkBox> hunkBoxes(const PanePlacement &pane);

// The top of the character at `offset` of the pane's side: a PDF side from its model, a Word
// side from the drawn character's box (`wordBox`).
std::optional<double> charTop(const PanePlacement &pane, int offset,
                              const std::function<std::optional<CharBox>(int)> &wordBox);

// Anchors from the equal segments (sampled every few tokens), the tops of the hunks marked on both
// sides (moves never anchor) and the ends of the two panes.
Anchors buildAnchors(const ComparisonResult &result, const std::array<std::map<int, HunkBox>, 2> &boxes,
                     const TokenTop &tokenTop, double heightA, double heightB);

Geometry measure(const ComparisonResult &result, const std::array<PanePlacement, 2> &panes,
                 const TokenTop &tokenTop);

// The height in the other pane matching content height `y` of pane `from` (0 or 1).
double mapY(const Anchors &anchors, double y, int from);

} // namespace tessaro
