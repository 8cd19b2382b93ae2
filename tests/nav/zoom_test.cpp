#include "views/render_pass.h"
#include "views/zoom.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr double A4_W = 595 * PX, A4_H = 842 * PX;

RenderedSide pagesOf(std::vector<QSizeF> sizes) {
  RenderedSide side;
  for (const QSizeF &size : sizes) {
    PagePlan plan;
    plan.size = size;
    side.pageW = std::max(side.pageW, size.width());
    side.pages.push_back(plan);
  }
  return side;
}

TEST(Zoom, FitCapAndFloor) {
  struct Case {
    std::array<double, 2> panes, pages;
    double mul, zoom;
  };
  const Case cases[] = {
      {{873, 873}, {A4_W, A4_W}, 1, 833 / A4_W},           // the A4 page in an 873 px pane
      {{3000, 3000}, {A4_W, A4_W}, 1, 1.5},                // fit is capped at 150 %
      {{3000, 3000}, {A4_W, A4_W}, 2, 3},                  // and the user's factor goes on top
      {{200, 200}, {A4_W, A4_W}, 0.5, 0.25},               // never below 25 %
      {{873, 873}, {842 * PX, A4_W}, 1, 833 / (842 * PX)}, // a landscape side sets both
      {{873, 600}, {A4_W, A4_W}, 1, 560 / A4_W},           // so does the narrower pane
      {{873, 873}, {A4_W, 0}, 1, 833 / A4_W},              // a side without pages does not
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(zoomFor(fitZoom(c.panes, c.pages), c.mul), c.zoom, 1e-9);
  }
  EXPECT_EQ(zoomLabel(zoomFor(fitZoom({873, 873}, {A4_W, A4_W}), 1)), "105%");
  EXPECT_EQ(zoomLabel(1.5), "150%");
}

TEST(Zoom, StepsUpAndDownStopAtTheEnds) {
  std::vector<double> up;
  for (double mul = 1; up.size() < 6; mul = zoomStep(mul, +1)) {
    up.push_back(zoomStep(mul, +1));
  }
  EXPECT_EQ(up, (std::vector<double>{1.15, 1.3, 1.5, 1.75, 2, 2}));
  double mul = 1;
  for (int i = 0; i < 8; ++i) {
    mul = zoomStep(mul, -1);
  }
  EXPECT_EQ(mul, 0.5);
  EXPECT_EQ(zoomStep(1.1, +1), 1.3);   // from between steps: the step above counts as current
  EXPECT_EQ(zoomStep(0.669, -1), 0.5); // within 0.001 of a step is that step
  EXPECT_EQ(zoomStep(9, -1), 0.85);    // past the last step: from the step 1
}

TEST(Zoom, PositionKeptAsAShareOfTheLength) {
  const double share = scrollFraction(1500, 3000);
  EXPECT_EQ(scrollOffsetAt(share, 6000), 3000);
  EXPECT_EQ(scrollOffsetAt(scrollFraction(0, 0), 500), 0);
}

TEST(PageColumn, PagesCentredWithGapsAndSpaceScaledByTheZoom) {
  const RenderedSide side = pagesOf({{A4_W, A4_H}, {A4_H, A4_W}, {A4_W, A4_H}});
  for (const double zoom : {1.0, 2.0}) {
    const PageColumn c = layoutColumn(side, zoom, 900, 1000);
    ASSERT_EQ(c.pages.size(), 3u);
    EXPECT_EQ(c.pages[0].top(), 24 * zoom);
    EXPECT_NEAR(c.pages[1].top() - c.pages[0].bottom(), 22 * zoom, 1e-9);
    EXPECT_NEAR(c.size.height(), c.pages[2].bottom() + 400 * zoom, 1e-9);
    EXPECT_EQ(c.size.width(), std::max(900.0, A4_H * zoom));
    for (const QRectF &r : c.pages) {
      EXPECT_NEAR(r.center().x(), c.size.width() / 2, 1e-9);
    }
  }
}

TEST(PageColumn, PagesMeetingAStretch) {
  const RenderedSide side = pagesOf(std::vector<QSizeF>(10, QSizeF(100, 100)));
  const PageColumn c = layoutColumn(side, 1, 200, 100); // pages at 24, 146, 268, ...
  using Range = std::pair<int, int>;
  EXPECT_EQ(pagesMeeting(c, 0, 10), Range(0, 0));
  EXPECT_EQ(pagesMeeting(c, 0, 130), Range(0, 1));
  EXPECT_EQ(pagesMeeting(c, 130, 140), Range(1, 1)); // in the gap
  EXPECT_EQ(pagesMeeting(c, 100, 300), Range(0, 3));
  EXPECT_EQ(pagesMeeting(c, 5000, 6000), Range(10, 10));
}

} // namespace
} // namespace tessaro
