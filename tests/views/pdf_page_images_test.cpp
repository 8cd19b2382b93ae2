#include "views/page_images.h"

#include "pdf/pdf_client.h"
#include "views/page_plan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace tessaro {
namespace {

// Three A5 pages (420 × 595 points).
std::shared_ptr<const PdfContent> threePages() {
  QFile f(QStringLiteral(TESSARO_TEST_DATA "/pdf/two_columns_a.pdf"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  // Static, so the file is parsed once and later calls hand out the same content.
  static const DocumentModel m = loadPdf(f.readAll());
  return m.pdf;
}

bool settle(const PageImages &images) {
  QElapsedTimer clock;
  clock.start();
  // Results arrive through the event loop, so it must keep running; after 20 seconds the wait ends
  // and the false result fails the caller's ASSERT.
  while (!images.idle() && clock.elapsed() < 20'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // One more pass delivers what was queued as the last drawing finished.
  QCoreApplication::processEvents();
  return images.idle();
}

int widthAt(double resolution) { return static_cast<int>(std::ceil(420 * PX * resolution)); }

TEST(PageImages, DrawnOnceAtTheWantedResolutionWhileInTheBand) {
  const auto pdf = threePages();
  PageImages images;
  std::vector<int> arrived;
  images.listen([&](quint64, int page, bool drawn) {
    if (drawn) {
      arrived.push_back(page);
    }
  });
  EXPECT_EQ(images.image(pdf->doc, 0), nullptr);
  images.setBand(pdf->doc, 0, 2);
  images.want(pdf, 0, 1);
  images.want(pdf, 1, 1);
  ASSERT_TRUE(settle(images));
  ASSERT_NE(images.image(pdf->doc, 0), nullptr);
  EXPECT_NEAR(images.image(pdf->doc, 0)->width(), widthAt(1), 1);
  // Asking again for what is already held must not draw: the count stays at 2.
  for (int again = 0; again < 3; ++again) {
    images.want(pdf, 0, 1);
    images.want(pdf, 1, 1);
  }
  ASSERT_TRUE(settle(images));
  EXPECT_EQ(images.drawings(), 2);
  EXPECT_EQ(arrived.size(), 2u);
  EXPECT_EQ(images.bytes(),
            images.image(pdf->doc, 0)->sizeInBytes() + images.image(pdf->doc, 1)->sizeInBytes());
}

TEST(PageImages, TheLastResolutionAskedForWins) {
  const auto pdf = threePages();
  PageImages images;
  images.setBand(pdf->doc, 0, 1);
  images.want(pdf, 0, 1);
  ASSERT_TRUE(settle(images));
  // Zooming in twice while the first new drawing is still on its way.
  images.want(pdf, 0, 2);
  // Replaces the request for resolution 2, so the image must settle at 1.5.
  images.want(pdf, 0, 1.5);
  EXPECT_NEAR(images.image(pdf->doc, 0)->width(), widthAt(1), 1); // the old image meanwhile
  ASSERT_TRUE(settle(images));
  EXPECT_NEAR(images.image(pdf->doc, 0)->width(), widthAt(1.5), 1);
}

TEST(PageImages, DrawingsCancelledWhenTheirPagesLeftTheBandAreAskedForAgainWhenTheyReturn) {
  const auto pdf = threePages();
  PageImages images;
  images.setBand(pdf->doc, 0, 3);
  for (int page = 0; page < 3; ++page) {
    images.want(pdf, page, 1);
  }
  // Scrolled away and back before any drawing came in: every one of them was cancelled.
  images.setBand(pdf->doc, 0, 0);
  images.setBand(pdf->doc, 0, 3);
  for (int page = 0; page < 3; ++page) {
    images.want(pdf, page, 1);
  }
  ASSERT_TRUE(settle(images));
  for (int page = 0; page < 3; ++page) {
    EXPECT_NE(images.image(pdf->doc, page), nullptr) << "page " << page + 1;
  }
}

// Page 1 of the file has colour, pages 2 and 3 are black on white: kept in one grey channel.
TEST(PageImages, PagesAwayFromTheViewAreKeptOnlyAsFarAsTheBandsHoldAndDrawnAgain) {
  const auto pdf = threePages();
  const int64_t grey = int64_t(widthAt(1)) * static_cast<int>(std::ceil(595 * PX));
  PageImages images;
  images.setBand(pdf->doc, 0, 3);
  for (int page = 0; page < 3; ++page) {
    images.want(pdf, page, 1);
  }
  ASSERT_TRUE(settle(images));
  ASSERT_EQ(images.image(pdf->doc, 0)->format(), QImage::Format_RGB32);
  ASSERT_EQ(images.image(pdf->doc, 1)->format(), QImage::Format_Grayscale8);
  EXPECT_NEAR(images.bytes(), 6 * grey, 4096);
  // The view moves to the last page: what is away from it is kept up to what the band holds,
  // the least recently wanted going first.
  images.setBand(pdf->doc, 2, 3);
  EXPECT_LE(images.bytes(), 2 * images.image(pdf->doc, 2)->sizeInBytes());
  EXPECT_EQ(images.image(pdf->doc, 0), nullptr);
  EXPECT_NE(images.image(pdf->doc, 1), nullptr);
  images.setBand(pdf->doc, 0, 1);
  images.want(pdf, 0, 1);
  ASSERT_TRUE(settle(images));
  EXPECT_NE(images.image(pdf->doc, 0), nullptr);
  EXPECT_EQ(images.drawings(), 4);
  EXPECT_GE(images.peakBytes(), 6 * grey - 4096);
}

TEST(PageImages, TheCeilingBoundsThePagesAwayFromTheViewButNotTheOnesNearIt) {
  const auto pdf = threePages();
  const int64_t grey = int64_t(widthAt(1)) * static_cast<int>(std::ceil(595 * PX));
  PageImages images(grey);
  images.setBand(pdf->doc, 0, 3);
  for (int page = 0; page < 3; ++page) {
    images.want(pdf, page, 1);
  }
  ASSERT_TRUE(settle(images));
  for (int page = 0; page < 3; ++page) {
    EXPECT_NE(images.image(pdf->doc, page), nullptr) << page;
  }
  images.setBand(pdf->doc, 2, 3);
  EXPECT_EQ(images.image(pdf->doc, 0), nullptr);
  EXPECT_EQ(images.image(pdf->doc, 1), nullptr);
  EXPECT_EQ(images.bytes(), images.image(pdf->doc, 2)->sizeInBytes());
}

TEST(PageImages, AFailedDrawingIsTriedAgainOnTheNextRequest) {
  const auto pdf = threePages();
  PageImages images;
  int failures = 0;
  images.listen([&](quint64, int, bool drawn) { failures += drawn ? 0 : 1; });
  images.want(pdf, 7, 1); // a page the document lacks
  ASSERT_TRUE(settle(images));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(images.image(pdf->doc, 7), nullptr);
  images.want(pdf, 7, 1);
  ASSERT_TRUE(settle(images));
  EXPECT_EQ(failures, 2);
  // Failed attempts count as drawings too.
  EXPECT_EQ(images.drawings(), 2);
}

TEST(PageImages, SynchronousDrawingForTheCommandLine) {
  const auto pdf = threePages();
  const QImage image = drawPageImage(*pdf, 1, 2);
  EXPECT_NEAR(image.width(), widthAt(2), 1);
  EXPECT_EQ(image.format(), QImage::Format_Grayscale8); // black text on white
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_EQ(drawPageImage(*pdf, 0, 1).format(), QImage::Format_RGB32); // it has colour
  EXPECT_THROW(drawPageImage(*pdf, 3, 1), std::out_of_range);
}

// Drawings run on worker threads that come and go: a helper outlives the thread that started it.
TEST(PageImages, AHelperStartedByAFinishedThreadStillDraws) {
  const auto pdf = threePages();
  // Three at once: more than the helpers kept ready, so the threads start helpers of their own.
  std::vector<std::thread> workers;
  for (int page = 0; page < 3; ++page) {
    // page is copied because the loop changes it while the thread runs; pdf can be shared by
    // reference since the threads are joined below.
    workers.emplace_back([&, page] { drawPageImage(*pdf, page, 1); });
  }
  // The starting threads must be gone before the second round of drawings begins.
  for (std::thread &t : workers) {
    t.join();
  }
  for (int page = 0; page < 3; ++page) {
    EXPECT_FALSE(drawPageImage(*pdf, page, 0.5).isNull()) << page;
  }
}

} // namespace
} // namespace tessaro
