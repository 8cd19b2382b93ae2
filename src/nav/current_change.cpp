/*
 * Decides which change is current and where a jump should scroll, without touching any widget. A
 * change is named in two ways here: by its id, and by its position in the filtered view, which
 * shifts whenever the filter changes. The functions translate between the two, and -1 or an empty
 * optional stands for no change.
 */
#include "nav/current_change.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

std::optional<int> nearestChange(const std::vector<int> &view,
                                 const std::map<int, HunkBox> &leftBoxes, double readingY) {
  std::optional<int> best;
  double bestDistance = 0;
  for (size_t n = 0; n < view.size(); ++n) {
    const auto box = leftBoxes.find(view[n]);
    if (box == leftBoxes.end()) {
      continue;
    }
    const double distance = std::abs(box->second.y0 - readingY);
    if (!best || distance < bestDistance) {
      best = static_cast<int>(n);
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<int> trackCurrent(const std::vector<int> &view, const std::map<int, HunkBox> &leftBoxes,
                                double readingY, double visible, int current) {
  const auto best = nearestChange(view, leftBoxes, readingY);
  if (best && *best != current &&
      std::abs(leftBoxes.at(view[static_cast<size_t>(*best)]).y0 - readingY) < visible / 2) {
    return best;
  }
  return std::nullopt;
}

int currentAfterFilter(const std::vector<int> &oldView, int current, const std::vector<int> &newView,
                       const std::map<int, HunkBox> &leftBoxes, double readingY) {
  if (current >= 0 && static_cast<size_t>(current) < oldView.size()) {
    // The id is looked up, not the position, because the same change may stand elsewhere in the
    // new view.
    const auto same = std::find(newView.begin(), newView.end(), oldView[static_cast<size_t>(current)]);
    if (same != newView.end()) {
      return static_cast<int>(same - newView.begin());
    }
  }
  return nearestChange(newView, leftBoxes, readingY).value_or(-1);
}

// The remainder keeps the sign of `n`, hence the added count: with 5 positions, -1 gives -1 + 5 =
// 4, and 5 gives 0.
int wrapIndex(int n, int count) { return ((n % count) + count) % count; }

GoToPlan goToPlan(const Hunk &hunk, const Geometry &geometry, std::array<double, 2> visible,
                  bool sync) {
  GoToPlan plan;
  const bool move = hunk.type == HunkType::Move;
  // The two halves of a move are separate hunks, so the right pane's box is filed under the
  // partner's id.
  const int rightId = move && hunk.partner ? *hunk.partner : hunk.id;
  if (const auto a = geometry.boxes[0].find(hunk.id); a != geometry.boxes[0].end()) {
    // This puts the box top on the reading line: a top at 1000 in a pane 600 high gives 1000 - 210
    // = 790. The result may be negative, so the caller has to clamp it.
    plan.left = a->second.y0 - READING_LINE * visible[0];
  }
  plan.both = move || !sync;
  if (plan.both) {
    if (const auto b = geometry.boxes[1].find(rightId); b != geometry.boxes[1].end()) {
      plan.right = b->second.y0 - READING_LINE * visible[1];
    }
  }
  return plan;
}

std::optional<int> viewPosition(const std::vector<int> &view, const std::vector<Hunk> &hunks, int h) {
  int target = h;
  const auto hunk = std::find_if(hunks.begin(), hunks.end(), [h](const Hunk &x) { return x.id == h; });
  if (hunk != hunks.end() && hunk->type == HunkType::Move && hunk->moveSide == 1 && hunk->partner) {
    target = *hunk->partner;
  }
  const auto it = std::find(view.begin(), view.end(), target);
  if (it == view.end()) {
    return std::nullopt;
  }
  return static_cast<int>(it - view.begin());
}

} // namespace tessaro
