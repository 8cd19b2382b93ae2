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
