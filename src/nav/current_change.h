// The current change: which one follows the reading line, and where a jump to a change scrolls
// the two panes.
#pragma once

#include "nav/geometry.h"

#include <optional>
#include <vector>

namespace tessaro {

// The position in `view` (hunk ids in list order) whose left box top lies nearest the left pane's
// reading line `readingY` (earlier wins a tie), or none when no listed change has a box there.
std::optional<int> nearestChange(const std::vector<int> &view,
                                 const std::map<int, HunkBox> &leftBoxes, double readingY);

// The nearest change, when it differs from `current` and lies within half the pane's `visible`
// height; else none (the current change stays).
std::optional<int> trackCurrent(const std::vector<int> &view, const std::map<int, HunkBox> &leftBoxes,
                                double readingY, double visible, int current);

// `n` wrapped into `count` positions: one past the last is the first, one before the first the
// last. `count` must be positive.
int wrapIndex(int n, int count);

// The current change once the filter changed from `oldView` to `newView`: the same change when the
// new filter shows it, else the one nearest the reading line, else none (-1).
int currentAfterFilter(const std::vector<int> &oldView, int current, const std::vector<int> &newView,
                       const std::map<int, HunkBox> &leftBoxes, double readingY);

// Where a jump to a change sends the panes: each pane's scroll target (absent when the change has
// no box there) and whether both panes glide on their own (moves, sync off) or the right follows.
struct GoToPlan {
  std::optional<double> left, right;
  bool both = false;
};
GoToPlan goToPlan(const Hunk &hunk, const Geometry &geometry, std::array<double, 2> visible,
                  bool sync);

// The position in `view` that stands for hunk `h` (its partner for the addition half of a move),
// or none when the filter hides it.
std::optional<int> viewPosition(const std::vector<int> &view, const std::vector<Hunk> &hunks, int h);

} // namespace tessaro
