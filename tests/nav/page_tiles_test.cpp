#include "nav/page_tiles.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A page drawn from a picture of text, with marks that cross the strips' edges and a picture box.
struct Page {
  PagePlan plan;
  QImage picture;
};

Page samplePage() {
  Page p;
  p.plan.size = QSizeF(300, 420);
  const auto mark = [](int h, MarkClass cls, MarkKind kind, QRectF rect) {
    MarkBox m;
    m.h = h;
    m.cls = cls;
    m.kind = kind;
    m.rect = rect;
    return m;
  };
  p.plan.marks = {mark(1, MarkClass::New, MarkKind::Mark, QRectF(20.3, 55.7, 120, 13.1)),
                  mark(2, MarkClass::Old, MarkKind::Caret, QRectF(60, 118.5, 2, 14)),
                  mark(3, MarkClass::Move, MarkKind::Box, QRectF(30.5, 140.2, 200, 161.4))};
  p.picture = QImage(QSize(400, 560), QImage::Format_RGB32);
  p.picture.fill(Qt::white);
  QPainter painter(&p.picture);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int y = 20; y < 540; y += 23) {
    painter.drawText(QPointF(15, y), QStringLiteral("Art. %1 – il fornitore e il cliente").arg(y));
  }
  return p;
}

// Composed a strip at a time (as ahead of need), a tile has exactly the pixels of one composed
// at once, at zooms and densities whose strips end between content pixels.
TEST(PageTiles, ATileComposedStripByStripIsTheTileComposedAtOnce) {
  const Page page = samplePage();
  const PageStyle style = PageStyle::screen(false);
  for (const auto &[zoom, dpr] : {std::pair{1.0, 1.0}, {1.37, 1.0}, {0.8, 2.0}, {2.3, 1.5}}) {
    SCOPED_TRACE(zoom);
    const QRectF at(QPointF(24.5, 1000.25), page.plan.size * zoom);
    PageTiles whole, strips;
    const QImage once =
        whole.tile(0, page.plan, at, zoom, dpr, &page.picture, style, MarkState{}).image;
    int steps = 1;
    while (!strips.composeStrip(0, page.plan, at, zoom, dpr, &page.picture, style, MarkState{})) {
      EXPECT_FALSE(strips.holds(0, zoom, dpr, &page.picture));
      ++steps;
    }
    EXPECT_EQ(steps, (once.height() + TILE_STRIP_ROWS - 1) / TILE_STRIP_ROWS);
    EXPECT_TRUE(strips.holds(0, zoom, dpr, &page.picture));
    EXPECT_EQ(strips.tile(0, page.plan, at, zoom, dpr, &page.picture, style, MarkState{}).image,
              once);
  }
}

// A tile half composed when the zoom changes starts again at the new zoom; tile() finishes one
// that is half done.
TEST(PageTiles, AHalfComposedTileIsFinishedOrStartedAgain) {
  const Page page = samplePage();
  const PageStyle style = PageStyle::screen(false);
  const QRectF at(QPointF(0, 0), page.plan.size);
  PageTiles tiles, whole;
  ASSERT_FALSE(tiles.composeStrip(0, page.plan, at, 1, 1, &page.picture, style, MarkState{}));
  const QRectF larger(QPointF(0, 0), page.plan.size * 2);
  EXPECT_FALSE(tiles.composeStrip(0, page.plan, larger, 2, 1, &page.picture, style, MarkState{}));
  EXPECT_FALSE(tiles.holds(0, 1, 1, &page.picture));
  EXPECT_EQ(tiles.tile(0, page.plan, larger, 2, 1, &page.picture, style, MarkState{}).image,
            whole.tile(0, page.plan, larger, 2, 1, &page.picture, style, MarkState{}).image);
  EXPECT_TRUE(tiles.holds(0, 2, 1, &page.picture));
}

// A paint composes only the strips of the tile that it shows, with the pixels they have in the
// whole tile; composing ahead then fills in the others, before and after them.
TEST(PageTiles, APaintComposesOnlyTheStripsItShows) {
  const Page page = samplePage();
  const PageStyle style = PageStyle::screen(false);
  const double zoom = 1.37;
  const QRectF at(QPointF(24.5, 1000.25), page.plan.size * zoom);
  PageTiles whole, tiles;
  const QImage once = whole.tile(0, page.plan, at, zoom, 1, &page.picture, style, MarkState{}).image;
  const int strips = (once.height() + TILE_STRIP_ROWS - 1) / TILE_STRIP_ROWS;
  ASSERT_GE(strips, 4);
  // Content rows that meet the second and the third strip only.
  const int top = TILE_STRIP_ROWS + 10, bottom = 3 * TILE_STRIP_ROWS - 10;
  const QRectF shown(at.left(), at.top() - TILE_MARGIN * zoom + top, at.width(), bottom - top);
  const PageTiles::Tile &t =
      tiles.tile(0, page.plan, at, zoom, 1, &page.picture, style, MarkState{}, shown);
  EXPECT_FALSE(tiles.holds(0, zoom, 1, &page.picture));
  EXPECT_EQ(t.missing, strips - 2);
  const QRect composed(0, TILE_STRIP_ROWS, once.width(), 2 * TILE_STRIP_ROWS);
  EXPECT_EQ(t.image.copy(composed), once.copy(composed));
  int steps = 1;
  while (!tiles.composeStrip(0, page.plan, at, zoom, 1, &page.picture, style, MarkState{})) {
    ++steps;
  }
  EXPECT_EQ(steps, strips - 2);
  EXPECT_EQ(tiles.tile(0, page.plan, at, zoom, 1, &page.picture, style, MarkState{}).image, once);
}

} // namespace
} // namespace tessaro
