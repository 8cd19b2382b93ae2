/*
 * Checks the arithmetic that joins two page columns: boxes around each change, anchors pairing
 * left and right heights, the mapping between them, and what is drawn or scrolled from these. No
 * widget is created; small builders make hunks, marks and pages by hand, and every expected value
 * can be worked out from the numbers in the test. Boxes are computed from marks in the first test
 * only; the later ones write their boxes directly, so a failure there points at the step under
 * test. In those boxes the first two values are top and bottom, and the last says that the side
 * has just a caret.
 */
#include "nav/current_change.h"
#include "nav/geometry.h"
#include "nav/ribbons.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Token ranges are half-open, so a0 == a1 means the hunk has no text on the left. The type name is
// looked up and dereferenced unchecked: pass only names that the lookup knows. Partner and move
// side are left for the test to set.
Hunk hunk(int id, const char *type, int a0, int a1, int b0, int b1) {
  Hunk h;
  h.id = id;
  h.type = *hunkTypeFromName(QString::fromLatin1(type));
  h.a0 = a0;
  h.a1 = a1;
  h.b0 = b0;
  h.b1 = b1;
  return h;
}

// Top and bottom are page pixels before zoom; QRectF wants a height, hence the subtraction.
MarkBox mark(int h, MarkKind kind, double top, double bottom, bool live = true) {
  MarkBox m;
  m.h = h;
  m.kind = kind;
  m.rect = QRectF(10, top, 50, bottom - top);
  m.live = live;
  return m;
}

// A side of two pages 1000 px tall, the second 1022 px down the column.
RenderedSide twoPages(std::vector<MarkBox> first, std::vector<MarkBox> second) {
  RenderedSide side;
  side.pages.resize(2);
  side.pages[0].marks = std::move(first);
  side.pages[1].marks = std::move(second);
  return side;
}

// Page tops are 24 and 24 + 1000 + 22 = 1046, scaled by the zoom. The placement keeps a pointer to
// the side, which must outlive it.
PanePlacement placed(const RenderedSide &side, double zoom = 1) {
  return {&side, {24 * zoom, 1046 * zoom}, {0, 0}, zoom, 2500 * zoom};
}

TEST(HunkBoxes, SpanEveryLiveMarkOfAHunkAcrossPagesAndIgnoreQuietCopies) {
  const RenderedSide side = twoPages(
      {mark(0, MarkKind::Mark, 900, 920), mark(1, MarkKind::Caret, 100, 120),
       mark(0, MarkKind::Mark, 50, 60, false)},
      {mark(0, MarkKind::Mark, 10, 30), mark(1, MarkKind::Mark, 5, 6, false)});
  const auto boxes = hunkBoxes(placed(side, 2));
  ASSERT_EQ(boxes.size(), 2u);
  // Hunk 0 starts on the first page and ends on the second: at zoom 2 it runs from 1848 to 2152.
  // Its quiet copy at 50 would otherwise have pulled the top up.
  EXPECT_DOUBLE_EQ(boxes.at(0).y0, 2 * (24 + 900));
  EXPECT_DOUBLE_EQ(boxes.at(0).y1, 2 * (1046 + 30));
  EXPECT_EQ(boxes.at(0).els.size(), 2u);
  EXPECT_FALSE(boxes.at(0).caretOnly);
  // The one plain mark of hunk 1 is quiet, so the caret alone decides.
  EXPECT_TRUE(boxes.at(1).caretOnly);
  EXPECT_EQ(boxes.at(1).els.size(), 1u);
}

TEST(Anchors, IdenticalTextGivesEqualPairsAndMovesNeverAnchor) {
  ComparisonResult result;
  result.segs = {{true, 0, 40, 0, 40}};
  result.hunks = {hunk(0, "move", 10, 12, 10, 12)};
  std::array<std::map<int, HunkBox>, 2> boxes;
  // The halves sit 800 px apart, so anchoring the move would pair 100 with 900 and the two lists
  // would differ.
  boxes[0][0] = {100, 120, {}, false};
  boxes[1][0] = {900, 920, {}, false};
  const TokenTop line = [](int, int token) { return std::optional<double>(token * 20.0); };
  const Anchors anchors = buildAnchors(result, boxes, line, 2000, 2000);
  ASSERT_EQ(anchors.a.size(), anchors.b.size());
  EXPECT_EQ(anchors.a, anchors.b);
  // Every 18th token of a 40-token segment, the start pair and the end pair.
  EXPECT_EQ(anchors.a, (std::vector<double>{0, 360, 720, 2000}));
}

TEST(Anchors, DropPairsThatRunBackwardsOrRepeatALeftHeight) {
  ComparisonResult result;
  result.segs = {{true, 0, 3, 0, 3}};
  // Token 1 is just 0.3 px below token 0 on the left, and token 2 is lower on the left but higher
  // on the right (90 against 100). Only token 0 may stand between the start and end pairs.
  const std::vector<double> left{100, 100.3, 200};
  const std::vector<double> right{100, 150, 90};
  const TokenTop top = [&](int side, int token) {
    return std::optional<double>((side == 0 ? left : right)[static_cast<size_t>(token)]);
  };
  const Anchors anchors = buildAnchors(result, {}, top, 1000, 1000);
  EXPECT_EQ(anchors.a, (std::vector<double>{0, 100, 1000}));
  EXPECT_EQ(anchors.b, (std::vector<double>{0, 100, 1000}));
}

TEST(Anchors, AnAdditionAnchorsAtItsCaretAndItsText) {
  // A page-long addition on the right: the left caret and the right text start level.
  ComparisonResult result;
  result.hunks = {hunk(0, "add", 5, 5, 5, 60)};
  std::array<std::map<int, HunkBox>, 2> boxes;
  boxes[0][0] = {300, 318, {}, true};
  boxes[1][0] = {300, 1300, {}, false};
  // With no token heights to offer, the middle pair can come only from the boxes.
  const TokenTop none = [](int, int) { return std::optional<double>(); };
  const Anchors anchors = buildAnchors(result, boxes, none, 2000, 3000);
  EXPECT_EQ(anchors.a, (std::vector<double>{0, 300, 2000}));
  EXPECT_EQ(anchors.b, (std::vector<double>{0, 300, 3000}));
  // 1150 is halfway from 300 to 2000, so it lands halfway from 300 to 3000, at 1650.
  EXPECT_DOUBLE_EQ(mapY(anchors, 1150, 0), 300 + (850.0 / 1700) * 2700);
}

TEST(MapY, InterpolatesInsideAndShiftsOutside) {
  const Anchors anchors{{0, 100, 200}, {0, 300, 300}};
  struct Case {
    double y;
    int from;
    double expected;
  };
  // Inside, 50 is half of 0 to 100 and gives half of 0 to 300. Outside, the nearest end's offset
  // is kept: 250 is 50 past the last anchor, giving 350. Going back, the right height 300 occurs
  // twice and the later pair wins, giving 200.
  for (const Case c : {Case{50, 0, 150}, Case{100, 0, 300}, Case{250, 0, 350}, Case{-10, 0, -10},
                       Case{150, 1, 50}, Case{300, 1, 200}, Case{310, 1, 210}}) {
    EXPECT_DOUBLE_EQ(mapY(anchors, c.y, c.from), c.expected) << c.y << " from " << c.from;
  }
  EXPECT_DOUBLE_EQ(mapY(Anchors{{0}, {0}}, 42, 0), 42);
}

TEST(Ribbons, EndsAreAtLeastTwoPixelsAndMovesComeLast) {
  std::vector<Hunk> hunks{hunk(0, "move", 0, 2, 10, 12), hunk(1, "add", 5, 5, 5, 8),
                          hunk(2, "del", 20, 22, 20, 20)};
  // The partner number must find the other half, so hunk 3 is pushed at index 3 to match its id.
  hunks[0].partner = 3;
  hunks[0].moveSide = 0;
  hunks.push_back(hunk(3, "move", 0, 2, 10, 12));
  hunks[3].partner = 0;
  hunks[3].moveSide = 1;
  Geometry g;
  g.boxes[0] = {{0, {10, 30, {}, false}}, {1, {100, 100, {}, true}}, {2, {5000, 5010, {}, false}}};
  g.boxes[1] = {{3, {400, 420, {}, false}}, {1, {100, 160, {}, false}}, {2, {5000, 5000, {}, true}}};
  // Both columns are shifted up by 5, which turns the partner's top of 400 into 395.
  const auto bands = ribbonBands(hunks, g, {-5, -5}, 800, 3);
  ASSERT_EQ(bands.size(), 2u); // hunk 2 lies below the gutter
  EXPECT_EQ(bands[0].h, 1);
  EXPECT_DOUBLE_EQ(bands[0].a1 - bands[0].a0, 2);
  EXPECT_EQ(bands[1].h, 0);
  EXPECT_EQ(bands[1].cls, BandClass::Move);
  EXPECT_DOUBLE_EQ(bands[1].b0, 395);
  EXPECT_TRUE(bands[1].lit); // its partner is hovered
}

TEST(Rulers, TicksOnlyForContentAndNeverShorterThanThreePixels) {
  const std::vector<Hunk> hunks{hunk(0, "add", 1, 1, 1, 4), hunk(1, "mod", 5, 6, 8, 9)};
  // Hunk 0 has only a caret on the left and gets no tick. Hunk 1 starts at 500 of 10000, so at 50
  // on a 1000 px ruler, where its single pixel would shrink to 0.1.
  const std::map<int, HunkBox> left{{0, {100, 118, {}, true}}, {1, {500, 501, {}, false}}};
  const auto ticks = rulerTicks(hunks, left, 0, 10000, 1000);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].h, 1);
  EXPECT_EQ(ticks[0].cls, MarkClass::Old);
  EXPECT_DOUBLE_EQ(ticks[0].top, 50);
  EXPECT_DOUBLE_EQ(ticks[0].height, MIN_TICK);
  const auto [top, height] = viewportOnRuler(5000, 1000, 10000);
  EXPECT_DOUBLE_EQ(top, 500);
  EXPECT_DOUBLE_EQ(height, 100);
}

TEST(CurrentChange, FollowsTheNearestChangeWithinHalfAScreen) {
  const std::vector<int> view{0, 1, 2};
  const std::map<int, HunkBox> boxes{{0, {100, 110, {}, false}}, {1, {600, 610, {}, false}},
                                     {2, {700, 710, {}, false}}};
  // Distance is taken to a box's top: 640 is 40 from hunk 1 and 60 from hunk 2, and 650 is 50 from
  // both. No value means no change of current, also when the nearest is current already.
  EXPECT_EQ(trackCurrent(view, boxes, 640, 800, -1), 1);
  EXPECT_EQ(trackCurrent(view, boxes, 650, 800, -1), 1); // a tie: the earlier wins
  EXPECT_EQ(trackCurrent(view, boxes, 640, 800, 1), std::nullopt);
  EXPECT_EQ(trackCurrent(view, boxes, 3000, 800, 2), std::nullopt); // too far: stays
}

TEST(GoTo, WrapsAndPlansTheGlide) {
  EXPECT_EQ(wrapIndex(3, 3), 0);
  EXPECT_EQ(wrapIndex(-1, 3), 2);
  std::vector<Hunk> hunks{hunk(0, "move", 0, 2, 9, 9), hunk(1, "move", 5, 5, 10, 12)};
  hunks[0].partner = 1;
  hunks[0].moveSide = 0;
  hunks[1].partner = 0;
  hunks[1].moveSide = 1;
  Geometry g;
  g.boxes[0][0] = {1000, 1020, {}, false};
  g.boxes[1][1] = {3000, 3020, {}, false};
  const GoToPlan move = goToPlan(hunks[0], g, {800, 600}, true);
  EXPECT_TRUE(move.both);
  // The target top is placed 35% down each pane: 280 of 800 and 210 of 600. A move needs both
  // targets even in sync, because its halves lie at unrelated heights.
  EXPECT_DOUBLE_EQ(*move.left, 1000 - 280);
  EXPECT_DOUBLE_EQ(*move.right, 3000 - 210);
  const Hunk add = hunk(2, "add", 5, 5, 5, 6);
  g.boxes[0][2] = {400, 418, {}, true};
  const GoToPlan synced = goToPlan(add, g, {800, 600}, true);
  EXPECT_FALSE(synced.both);
  EXPECT_FALSE(synced.right);
  // The result is a position in the view, not a hunk id: hunk 1 is not listed, but its partner 0
  // is, at position 0.
  EXPECT_EQ(viewPosition({0, 2}, hunks, 1), 0); // the addition half stands for its removal
  EXPECT_EQ(viewPosition({2}, hunks, 0), std::nullopt);
}

} // namespace
} // namespace tessaro
