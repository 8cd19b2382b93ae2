#include "views/png_pages.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A page of paper with text-like strokes, coloured marks, and noise that defeats any filter.
QImage samplePage(int seed) {
  QImage img(320, 420, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(20, 30 + seed, 200, 14), QColor(255, 220, 120, 140));
  p.setPen(QPen(Qt::black, 1.3));
  for (int y = 60; y < 400; y += 17) {
    p.drawLine(QPointF(20, y + 0.3 * seed), QPointF(300 - seed, y));
  }
  p.end();
  QRandomGenerator noise(static_cast<quint32>(seed));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < img.width(); ++x) {
      img.setPixel(x, y, 0xff000000 | noise.bounded(0x1000000));
    }
  }
  return img;
}

// Many pages through several encoders at once: every file decodes to exactly the pixels drawn.
TEST(PngPages, EveryPageDecodesToThePixelsDrawn) {
  QTemporaryDir dir;
  constexpr int PAGES = 24;
  {
    PngPageWriter writer(3);
    for (int i = 0; i < PAGES; ++i) {
      writer.write(samplePage(i), {dir.filePath(QStringLiteral("p%1.png").arg(i)), {}, {}});
    }
    writer.finish();
  }
  for (int i = 0; i < PAGES; ++i) {
    const QImage read(dir.filePath(QStringLiteral("p%1.png").arg(i)));
    ASSERT_FALSE(read.isNull()) << i;
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), samplePage(i)) << i;
  }
  // Still compressed: a blank page is far smaller than its pixels.
  QImage blank(800, 1000, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_LT(encodePagePng(blank).size(), 20'000);
}

// A page of grey text on paper, with a coloured mark when asked, an odd size on purpose.
QImage textPage(bool coloured, QImage::Format format = QImage::Format_RGB32) {
  QImage img(QSize(203, 151), format);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.drawText(QRectF(5, 5, 190, 60), QStringLiteral("Art. 1 – le parti"));
  p.fillRect(QRectF(10, 80, 30, 4.5), QColor(128, 128, 128));
  if (coloured) {
    p.fillRect(QRectF(50, 100, 60.5, 20), QColor(220, 60, 40, 120));
  }
  return img;
}

bool samePixels(const QImage &a, const QImage &b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  return x.size() == y.size() && x == y;
}

TEST(PngPages, EncodedPagesDecodeToTheSamePixelsInTheLeastChannels) {
  QImage withAlpha(QSize(17, 9), QImage::Format_ARGB32);
  withAlpha.fill(QColor(10, 200, 30, 90));
  withAlpha.setPixel(3, 4, qRgba(255, 255, 255, 0));
  const struct {
    const char *name;
    QImage image;
    QImage::Format decodedAs;
  } cases[] = {
      {"grey text", textPage(false), QImage::Format_Grayscale8},
      {"a coloured mark", textPage(true), QImage::Format_RGB32},
      {"grey, given as ARGB32 premultiplied", textPage(false, QImage::Format_ARGB32_Premultiplied),
       QImage::Format_ARGB32},
      {"transparency", withAlpha, QImage::Format_ARGB32},
      {"one pixel", textPage(true).copy(60, 105, 1, 1), QImage::Format_RGB32},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = encodePagePng(c.image);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    // Qt's reader, through libpng's own decoder, checks every chunk's checksum.
    const QImage back = QImage::fromData(png, "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.format(), c.decodedAs);
    EXPECT_TRUE(samePixels(back, c.image));
  }
}

TEST(PngPages, ANullImageIsRefused) { EXPECT_THROW(encodePagePng(QImage()), std::runtime_error); }

// A page that cannot be saved fails the whole run, at finish() or at the next page, without
// hanging the pages queued behind it.
TEST(PngPages, AFailedPageIsReported) {
  QTemporaryDir dir;
  PngPageWriter writer(2);
  writer.write(samplePage(1), {dir.filePath(QStringLiteral("missing/p.png")), {}, {}});
  EXPECT_THROW(writer.finish(), OutputRefused);
  EXPECT_THROW(writer.write(samplePage(2), {dir.filePath(QStringLiteral("q.png")), {}, {}}),
               OutputRefused);
}

} // namespace
} // namespace tessaro
