/*
 * Paints small pages into images and compares single pixels with colours worked out from the page
 * style. A page plan with one mark goes through paintPage on a black canvas, and the result is
 * sampled at page coordinates. The expected colour is the change's colour laid over white paper,
 * then dimmed for dark pages or multiplied with a PDF image. Comparisons allow a small tolerance
 * for rounding and smoothed edges.
 */
#include "views/page_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Leaves a border of 20 page units around the paper, so a page of 200 by 300 at zoom 1.5 needs 360
// by 510 pixels. Black shows where nothing was painted. The exposed rectangle is in page
// coordinates, and its default covers the whole page and the border.
QImage paint(const PagePlan &page, const PageStyle &style, const MarkState &state = {},
             QRectF exposed = QRectF(-50, -50, 1000, 1000), double zoom = 1) {
  QImage img(qCeil((page.size.width() + 40) * zoom), qCeil((page.size.height() + 40) * zoom),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.scale(zoom, zoom);
  p.translate(20, 20);
  paintPage(p, page, style, state, exposed);
  return img;
}

// Takes page coordinates and adds the border before scaling: (60, 43) at zoom 2 is pixel (160,
// 126).
QColor at(const QImage &img, double x, double y, double zoom = 1) {
  return img.pixelColor(qFloor((x + 20) * zoom), qFloor((y + 20) * zoom));
}

// The colour a fill of `c` at `a` leaves on white paper.
QColor over(QColor c, double a) {
  // A channel of 55 at strength 0.5 gives 255 - 200 * 0.5 = 155; strength 0 leaves white and
  // strength 1 the full colour.
  const auto ch = [&](int v) { return qRound(255 - (255 - v) * a); };
  return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

bool near(QColor a, QColor b, int tol = 6) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

// A pdfPage of -1 means that the page does not come from a PDF. From 0 upwards it does, so 0 is a
// real page.
PagePlan pageWith(MarkBox m, int pdfPage) {
  PagePlan page;
  page.size = QSizeF(200, 300);
  page.pdfPage = pdfPage;
  page.marks.push_back(m);
  return page;
}

TEST(PagePainter, MarksTakeTheirChangeColourAtTheirStrength) {
  struct Case {
    MarkClass cls;
    bool dark;
    double zoom;
    int pdfPage;
  };
  const Case cases[] = {
      {MarkClass::New, false, 1, -1}, {MarkClass::Old, false, 1, -1},
      {MarkClass::Move, true, 2, -1}, {MarkClass::New, true, 1.5, 0},
      {MarkClass::Old, false, 1, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << markClassName(c.cls) << " dark " << c.dark << " zoom "
                                    << c.zoom << " pdf " << c.pdfPage);
    MarkBox m;
    m.h = 4;
    m.cls = c.cls;
    m.rect = QRectF(20, 40, 100, 20);
    const PageStyle style = PageStyle::screen(c.dark);
    const QImage img =
        paint(pageWith(m, c.pdfPage), style, {}, QRectF(-50, -50, 1000, 1000), c.zoom);
    const QColor colour = c.cls == MarkClass::Old   ? style.oldColor
                          : c.cls == MarkClass::New ? style.newColor
                                                    : style.moveColor;
    // Marks on PDF pages are filled more strongly or weakly by the style's factor; other pages use
    // the plain strength.
    const double a = style.strength * (c.pdfPage >= 0 ? style.pdfFillBoost : 1);
    QColor expected = over(colour, a);
    // Dimming acts on the finished page, marks and paper alike, so the blended colour is scaled
    // afterwards. The paper check below uses the same factor on 255.
    if (c.dark) {
      const double kept = 1 - style.darkDim;
      expected = QColor(qRound(expected.red() * kept), qRound(expected.green() * kept),
                        qRound(expected.blue() * kept));
    }
    // Above the strike of old marks, and away from the rounded corners.
    EXPECT_TRUE(near(at(img, 60, 43, c.zoom), expected))
        << at(img, 60, 43, c.zoom).name().toStdString() << " vs " << expected.name().toStdString();
    const QColor paper = at(img, 150, 200, c.zoom);
    const int dimmed = qRound(255 * (1 - style.darkDim));
    EXPECT_TRUE(near(paper, c.dark ? QColor(dimmed, dimmed, dimmed) : QColor(Qt::white), 2));
    if (c.cls == MarkClass::Old) {
      // The strike lies at a fraction of the mark's height, which differs for PDF pages: a
      // fraction of 0.5 would put it at 40 + 20 * 0.5 = 50.
      const double strikeY = 40 + 20 * (c.pdfPage >= 0 ? style.pdfStrikeAt : style.strikeAt);
      EXPECT_LT(at(img, 60, strikeY, c.zoom).green(), expected.green() - 40) << "struck through";
    }
  }
}

TEST(PagePainter, LitAndHoveredStrengths) {
  MarkBox m;
  m.h = 7;
  m.rect = QRectF(20, 40, 100, 20);
  const PageStyle style = PageStyle::screen(false);
  // The state names the lit change, the hovered change and how far the lighting has come. Change 7
  // is lit in full here. Next, change 3 is hovered instead, which gives mark 7 the hover strength.
  // Last, lighting at 0.5 lands midway between the normal and the lit strength.
  const QColor lit = at(paint(pageWith(m, -1), style, {7, -1, 1}), 60, 50);
  const QColor quiet = at(paint(pageWith(m, -1), style, {-1, 3, 1}), 60, 50);
  const QColor halfway = at(paint(pageWith(m, -1), style, {7, -1, 0.5}), 60, 50);
  EXPECT_TRUE(near(lit, over(style.newColor, style.litStrength)));
  EXPECT_TRUE(near(quiet, over(style.newColor, style.hoverStrength)));
  EXPECT_TRUE(near(halfway, over(style.newColor, (style.strength + style.litStrength) / 2)));
}

TEST(PagePainter, CaretsPicturesAndBoxes) {
  const PageStyle style = PageStyle::screen(false);
  MarkBox caret;
  caret.kind = MarkKind::Caret;
  caret.cls = MarkClass::Old;
  // The caret is centred on x = 100, so a bar 3 wide spans 98.5 to 101.5 and x = 94 must be bare
  // paper. The dot is sampled at y = 97, above the rectangle's top at 100.
  caret.rect = QRectF(96, 100, 8, 20);
  QImage img = paint(pageWith(caret, -1), style);
  EXPECT_TRUE(near(at(img, 100, 115), style.oldColor, 10)) << "bar";
  EXPECT_TRUE(near(at(img, 100, 97), style.oldColor, 10)) << "dot above the bar's top";
  EXPECT_TRUE(near(at(img, 94, 115), Qt::white, 2)) << "the bar is 3 px wide";

  MarkBox pic;
  pic.kind = MarkKind::Picture;
  pic.rect = QRectF(40, 60, 100, 80);
  pic.label = QStringLiteral("Aggiunta");
  img = paint(pageWith(pic, -1), style);
  // Sampled 3 units above the picture's top edge at 60 and far from its corners, where the line is
  // straight.
  EXPECT_TRUE(near(at(img, 90, 57), over(style.newColor, style.outlineAlpha), 12)) << "outline 2 px away";
  EXPECT_TRUE(near(at(img, 50, 70), style.newColor, 12)) << "badge inside the corner";
  pic.live = false;
  img = paint(pageWith(pic, -1), style);
  EXPECT_TRUE(near(at(img, 90, 57), Qt::white, 2)) << "quiet copies have no outline";

  MarkBox box;
  box.kind = MarkKind::Box;
  box.rect = QRectF(40, 60, 100, 80);
  box.label = QStringLiteral("Tolta");
  img = paint(pageWith(box, 0), style);
  // A box has its outline along its own edge, so the sample at 61 lies just inside the top; its
  // tag is sampled 10 units above that edge.
  EXPECT_TRUE(near(at(img, 90, 61), over(style.newColor, style.outlineAlpha), 16)) << "outline";
  EXPECT_TRUE(near(at(img, 45, 50), style.newColor, 12)) << "tag above the box";
}

TEST(PagePainter, DrawsNothingOutsideTheExposedRectangle) {
  MarkBox m;
  m.rect = QRectF(20, 40, 100, 20);
  const PageStyle style = PageStyle::screen(false);
  // The exposed part ends at y = 50, halfway through a mark that spans 40 to 60. Its upper half is
  // painted, while the lower half and the paper further down stay black.
  const QImage img = paint(pageWith(m, -1), style, {}, QRectF(0, 0, 200, 50));
  EXPECT_TRUE(near(at(img, 60, 45), over(style.newColor, style.strength)));
  EXPECT_EQ(at(img, 60, 55), QColor(Qt::black));
  EXPECT_EQ(at(img, 150, 200), QColor(Qt::black));
}

TEST(PagePainter, PdfImageUnderMultipliedMarks) {
  // The image is half the page's size in each direction, so it has to be stretched to cover the
  // 200 by 300 paper.
  QImage pdf(100, 150, QImage::Format_RGB32);
  pdf.fill(QColor(200, 200, 255));
  MarkBox m;
  m.cls = MarkClass::Old;
  m.rect = QRectF(20, 40, 100, 20);
  const PageStyle style = PageStyle::printing();
  QImage img(240, 340, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.translate(20, 20);
  paintPage(p, pageWith(m, 0), style, {}, QRectF(0, 0, 200, 300), &pdf);
  // Painting is ended before the pixels are read back.
  p.end();
  // Away from the mark the image shows as it is; under it, the mark's tint multiplies it, so the
  // image's own colour still shows through.
  const QColor image(200, 200, 255);
  EXPECT_TRUE(near(at(img, 150, 200), image, 2));
  const QColor tint = over(style.oldColor, style.strength * style.pdfFillBoost);
  // Multiplying keeps a channel where the tint is 255 and darkens it elsewhere: 200 under a tint
  // of 204 becomes 160.
  const auto times = [](int v, int t) { return qRound(v * t / 255.0); };
  const QColor expected(times(image.red(), tint.red()), times(image.green(), tint.green()),
                        times(image.blue(), tint.blue()));
  EXPECT_TRUE(near(at(img, 60, 43), expected))
      << at(img, 60, 43).name().toStdString() << " vs " << expected.name().toStdString();
  // A faint tint could come close to the bare image, so the two must also differ by more than 10
  // in some channel.
  EXPECT_FALSE(near(at(img, 60, 43), image, 10)) << "the mark is drawn";
}

} // namespace
} // namespace tessaro
