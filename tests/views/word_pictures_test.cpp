// Word pictures are decoded once per picture and drawn size, by content: every use of a picture,
// in either version of the document, shares one decoded image, also when drawn at the same time.
#include "views/word_pictures.h"

#include "core/limits.h"
#include "support/png_bytes.h"

#include <QImageWriter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

namespace tessaro {
namespace {

using testing::pngBytes;

// A use of a picture whose bytes are a copy of their own, as another package holds them.
std::shared_ptr<const PicturePiece> useOf(const QByteArray &bytes) {
  auto pic = std::make_shared<PicturePiece>();
  pic->src = PictureResource{QByteArray(bytes.constData(), bytes.size()), {}};
  return pic;
}

TEST(WordPictures, UsesOfOnePictureShareOneDecodingAtEachSize) {
  const QByteArray png = pngBytes({300, 200}, Qt::red);
  const QImage first = pictureImage(useOf(png), {150, 100});
  ASSERT_EQ(first.size(), QSize(150, 100));
  EXPECT_EQ(first.pixelColor(75, 50), QColor(Qt::red));
  // Same content in other bytes: the image decoded before.
  EXPECT_EQ(pictureImage(useOf(png), {150, 100}).cacheKey(), first.cacheKey());
  // A smaller size is made from it; another picture is decoded for itself.
  const QImage smaller = pictureImage(useOf(png), {30, 20});
  EXPECT_EQ(smaller.size(), QSize(30, 20));
  EXPECT_EQ(smaller.pixelColor(15, 10), QColor(Qt::red));
  const QImage other = pictureImage(useOf(pngBytes({300, 200}, Qt::blue)), {150, 100});
  EXPECT_NE(other.cacheKey(), first.cacheKey());
  EXPECT_EQ(other.pixelColor(75, 50), QColor(Qt::blue));
}

TEST(WordPictures, AClearedCacheDecodesAgainAndHoldsNoBytes) {
  const QByteArray png = pngBytes({300, 200}, Qt::red);
  std::shared_ptr<const PicturePiece> pic = useOf(png);
  const QImage first = pictureImage(pic, {150, 100});
  clearPictureCache();
  const std::weak_ptr<const PicturePiece> held = pic;
  pic.reset();
  EXPECT_TRUE(held.expired()) << "the cache still holds the picture's bytes";
  const QImage again = pictureImage(useOf(png), {150, 100});
  EXPECT_NE(again.cacheKey(), first.cacheKey());
  EXPECT_EQ(again.pixelColor(75, 50), QColor(Qt::red));
}

TEST(WordPictures, UsesDrawnAtTheSameTimeWaitForOneDecoding) {
  const QByteArray png = pngBytes({2000, 2000}, Qt::green);
  std::array<QImage, 4> drawn;
  std::vector<std::thread> painters;
  for (QImage &img : drawn) {
    painters.emplace_back([&png, &img] { img = pictureImage(useOf(png), {500, 500}); });
  }
  for (std::thread &t : painters) {
    t.join();
  }
  for (const QImage &img : drawn) {
    EXPECT_EQ(img.cacheKey(), drawn[0].cacheKey());
  }
}

TEST(WordPictures, APictureWithinThePixelLimitIsDrawnAndOnePastItIsNot) {
  // Decoded whole before scaling (PNG), a picture near the limit needs more than Qt allows by
  // default; one past the limit is never decoded.
  const auto side = [](int64_t pixels) { return static_cast<int>(std::sqrt(pixels)); };
  const int within = side(limits::PICTURE_MAX_PIXELS) - 1;
  const int past = side(limits::PICTURE_MAX_PIXELS) + 2;
  const QImage drawn = pictureImage(useOf(pngBytes({within, within}, Qt::black)), {100, 100});
  EXPECT_EQ(drawn.size(), QSize(100, 100));
  EXPECT_TRUE(pictureImage(useOf(pngBytes({past, past}, Qt::black)), {100, 100}).isNull());
}

} // namespace
} // namespace tessaro
