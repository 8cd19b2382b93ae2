#include "nav/page_pane.h"

#include "ui/theme.h"
#include "views/page_images.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A side of blank pages of `size` (page pixels at zoom 1).
std::shared_ptr<const RenderedSide> blankPages(QSizeF size, int count) {
  auto side = std::make_shared<RenderedSide>();
  for (int i = 0; i < count; ++i) {
    PagePlan page;
    page.size = size;
    page.number = i + 1;
    side->pages.push_back(page);
  }
  side->pageW = size.width();
  return side;
}

TEST(PagePane, PaperWhereThePagesAreCanvasAroundThemAtAnyPageSize) {
  PageImages images;
  const QColor canvas = tok(Token::Canvas);
  struct Case {
    QSizeF page;
    double zoom;
  };
  // An A4 page, and a poster too large to keep composed.
  for (const Case &c : {Case{{793, 1122}, 0.5}, Case{{19200, 19200}, 2}}) {
    PagePane pane(images);
    pane.resize(600, 500);
    pane.setSide(blankPages(c.page, 3));
    pane.setZoom(c.zoom, 800);
    pane.setMiddleShare(0.5);
    const QImage shot = pane.viewport()->grab().toImage();
    // The middle of the first page, in the view.
    const int x =
        static_cast<int>(pane.column().pages[0].center().x()) - pane.horizontalScrollBar()->value();
    ASSERT_TRUE(x >= 0 && x < shot.width()) << x;
    EXPECT_EQ(shot.pixelColor(x, 100), QColor(Qt::white)) << c.page.width();
    EXPECT_EQ(shot.pixelColor(x, 2), canvas) << c.page.width(); // the space above
  }
}

TEST(PagePane, FirstPagesOfAWordSideAreShownOnceAllInViewArePainted) {
  PageImages images;
  PagePane pane(images);
  pane.resize(600, 500);
  pane.setSide(blankPages({793, 1122}, 5));
  pane.setZoom(0.5, 800);
  EXPECT_FALSE(pane.firstPagesShown());
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  pane.viewport()->repaint();
  EXPECT_TRUE(pane.firstPagesShown());
}

} // namespace
} // namespace tessaro
