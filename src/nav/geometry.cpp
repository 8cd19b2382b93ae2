/*
 * Measures where the hunks lie in each pane and builds the table that maps a height in one pane to
 * the other. measure first collects the hunk boxes, since buildAnchors takes some of its pairs
 * from them. mapY then interpolates between neighbouring anchors, which works only because both
 * lists are kept in order.
 */
#include "nav/geometry.h"

#include "pdf/pdf_model.h"

#include <algorithm>
#include <utility>

namespace tessaro {
namespace {

constexpr int MAX_ANCHOR_STEP = 18;
constexpr double MIN_ANCHOR_GAP = 0.5;

bool isCaretLike(MarkKind kind) { return kind == MarkKind::Caret || kind == MarkKind::Ghost; }

} // namespace

std::map<int, HunkBox> hunkBoxes(const PanePlacement &pane) {
  std::map<int, HunkBox> boxes;
  if (pane.side == nullptr) {
    return boxes;
  }
  const auto &pages = pane.side->pages;
  // A page counts only when it has both rendered marks and a placed top.
  const size_t count = std::min(pages.size(), pane.pageTop.size());
  for (size_t p = 0; p < count; ++p) {
    const auto &marks = pages[p].marks;
    for (size_t m = 0; m < marks.size(); ++m) {
      const MarkBox &mark = marks[m];
      if (!mark.live) {
        continue;
      }
      // Mark rectangles are relative to their page and unzoomed, while page tops already include
      // the zoom: a top of 1000, a mark at 40 and a zoom of 1.5 give 1060.
      const double top = pane.pageTop[p] + mark.rect.top() * pane.zoom;
      const double bottom = pane.pageTop[p] + mark.rect.bottom() * pane.zoom;
      const MarkRef ref{static_cast<int>(p), static_cast<int>(m)};
      // The first live mark of a hunk creates its box; later ones, even on other pages, widen it.
      auto [it, fresh] = boxes.try_emplace(mark.h, HunkBox{top, bottom, {ref}, isCaretLike(mark.kind)});
      if (!fresh) {
        HunkBox &box = it->second;
        box.y0 = std::min(box.y0, top);
        box.y1 = std::max(box.y1, bottom);
        box.els.push_back(ref);
        box.caretOnly = box.caretOnly && isCaretLike(mark.kind);
      }
    }
  }
  return boxes;
}

std::optional<double> charTop(const PanePlacement &pane, int offset,
                              const std::function<std::optional<CharBox>(int)> &wordBox) {
  if (pane.side == nullptr || pane.side->model == nullptr || offset < 0) {
    return std::nullopt;
  }
  const DocumentModel &model = *pane.side->model;
  if (model.pdf) {
    const PdfContent &pdf = *model.pdf;
    if (static_cast<size_t>(offset) >= pdf.cItem.size()) {
      return std::nullopt;
    }
    const int item = pdf.cItem[static_cast<size_t>(offset)];
    // A character that belongs to no text run has no height to report.
    if (item < 0 || static_cast<size_t>(item) >= pdf.items.size()) {
      return std::nullopt;
    }
    const TextRun &run = pdf.items[static_cast<size_t>(item)];
    if (run.page < 0 || static_cast<size_t>(run.page) >= pane.pageTop.size()) {
      return std::nullopt;
    }
    return pane.pageTop[static_cast<size_t>(run.page)] + run.top * PX * pane.zoom;
  }
  if (!wordBox) {
    return std::nullopt;
  }
  const std::optional<CharBox> box = wordBox(offset);
  // A box without height counts as not drawn, so it can't become an anchor.
  if (!box || box->rect.height() <= 0 || box->page < 0 ||
      static_cast<size_t>(box->page) >= pane.pageTop.size()) {
    return std::nullopt;
  }
  return pane.pageTop[static_cast<size_t>(box->page)] + box->rect.top() * pane.zoom;
}

Anchors buildAnchors(const ComparisonResult &result, const std::array<std::map<int, HunkBox>, 2> &boxes,
                     const TokenTop &tokenTop, double heightA, double heightB) {
  std::vector<std::pair<double, double>> pairs{{0, 0}};
  for (const Segment &seg : result.segs) {
    if (!seg.eq) {
      continue;
    }
    const int len = seg.a1 - seg.a0;
    // Short segments are sampled more densely: 50 tokens give a step of 18 and samples at 0, 18
    // and 36, while 5 tokens give a step of 2. The lower bound of 1 keeps the loop moving for a
    // single token, where len / 2 is 0.
    const int step = std::max(1, std::min(MAX_ANCHOR_STEP, len / 2));
    for (int k = 0; k < len; k += step) {
      const std::optional<double> ya = tokenTop(0, seg.a0 + k);
      const std::optional<double> yb = ya ? tokenTop(1, seg.b0 + k) : std::nullopt;
      if (ya && yb) {
        pairs.emplace_back(*ya, *yb);
      }
    }
  }
  for (const Hunk &h : result.hunks) {
    // Moved text may stand in a different order on the two sides, which would break the rising
    // order of the anchors.
    if (h.type == HunkType::Move) {
      continue;
    }
    const auto left = boxes[0].find(h.id);
    const auto right = boxes[1].find(h.id);
    if (left != boxes[0].end() && right != boxes[1].end()) {
      pairs.emplace_back(left->second.y0, right->second.y0);
    }
  }
  pairs.emplace_back(heightA, heightB);
  // Sorting by left height, then right height, lets the pass below compare each pair with the last
  // one kept.
  std::sort(pairs.begin(), pairs.end());

  Anchors anchors;
  for (const auto &[a, b] : pairs) {
    // After (100, 200), the pair (100.3, 210) is dropped as too close on the left, and (150, 190)
    // because the right height would go back.
    if (anchors.a.empty() || (a > anchors.a.back() + MIN_ANCHOR_GAP && b >= anchors.b.back())) {
      anchors.a.push_back(a);
      anchors.b.push_back(b);
    }
  }
  return anchors;
}

Geometry measure(const ComparisonResult &result, const std::array<PanePlacement, 2> &panes,
                 const TokenTop &tokenTop) {
  Geometry g;
  g.boxes = {hunkBoxes(panes[0]), hunkBoxes(panes[1])};
  g.anchors = buildAnchors(result, g.boxes, tokenTop, panes[0].height, panes[1].height);
  return g;
}

double mapY(const Anchors &anchors, double y, int from) {
  const std::vector<double> &x = from == 0 ? anchors.a : anchors.b;
  const std::vector<double> &to = from == 0 ? anchors.b : anchors.a;
  if (x.size() < 2) {
    return y;
  }
  if (y <= x.front()) {
    // Outside the anchors the distance to the nearest end is carried over unscaled.
    return to.front() + (y - x.front());
  }
  if (y >= x.back()) {
    return to.back() + (y - x.back());
  }
  // The first entry above y; its predecessor is at or below it. From the right pane, a run of
  // equal heights thus maps to the last left height of the run.
  const auto hi = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), y) - x.begin());
  const size_t lo = hi - 1;
  const double span = x[hi] - x[lo];
  const double t = (y - x[lo]) / (span != 0 ? span : 1);
  // With a = 0, 100, 300 and b = 0, 200, 300, a left height of 150 lies a quarter of the way from
  // 100 to 300, so it maps to 200 + 0.25 * 100 = 225.
  return to[lo] + t * (to[hi] - to[lo]);
}

} // namespace tessaro
