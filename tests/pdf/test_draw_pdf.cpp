/*
 * Draws pages at several scales and checks the RGB pixels that come back. The tests start at the
 * client, which takes a loaded model, then call the helper's request handler inside this process,
 * then draw one recorded display list from several threads. The last test needs no page: it sends
 * hand-made pixel records through the wire encoding and back.
 */
#include "pdf/pdf_client.h"

#include "pdf/pdf_wire.h"
#include "pdf_writer.h"
#include "pdfhelper/pdf_document.h"
#include "pdfhelper/pdf_service.h"

#include <gtest/gtest.h>

#include <future>

namespace tessaro {
namespace {

using namespace test;

// Dark pixels inside a rectangle given in page points.
int inkIn(const PdfPagePixels &p, double scale, double x0, double y0, double x1, double y1) {
  int dark = 0;
  for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale); ++y) {
    for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x) {
      // Read as unsigned, since a plain char may be signed and a white 255 would then be -1 and
      // count as dark.
      const auto *px = reinterpret_cast<const unsigned char *>(p.rgb.constData()) +
                       static_cast<qsizetype>(y) * p.stride + 3 * x;
      dark += px[0] < 128 && px[1] < 128 && px[2] < 128;
    }
  }
  return dark;
}

// One page of 300 × 400 points with large black text whose glyphs lie within 50..250 × 60..100.
QByteArray textPage() { return pdfOfPages({textAt(50, 100, 40, "HELLO")}); }

TEST(DrawPdfPage, PixelsHaveThePageSizeAndInkWhereTextIs) {
  const DocumentModel m = loadPdf(textPage());
  for (const double scale : {2.0, 0.5}) {
    const PdfPagePixels p = drawPdfPage(*m.pdf, 0, scale);
    EXPECT_EQ(p.width, static_cast<int>(300 * scale));
    EXPECT_EQ(p.height, static_cast<int>(400 * scale));
    EXPECT_EQ(p.stride, 3 * p.width);
    ASSERT_EQ(p.rgb.size(), static_cast<qsizetype>(p.stride) * p.height);
    // The least ink grows with the area: over 400 dark pixels at scale 2, over 25 at scale 0.5.
    EXPECT_GT(inkIn(p, scale, 50, 60, 250, 100), 100 * scale * scale);
    EXPECT_EQ(inkIn(p, scale, 0, 120, 300, 400), 0);
  }
  EXPECT_THROW(drawPdfPage(*m.pdf, 1, 1), std::out_of_range);
  EXPECT_THROW(drawPdfPage(*m.pdf, 0, 0), std::out_of_range);
  EXPECT_THROW(drawPdfPage(*m.pdf, 0, 1e6), std::out_of_range);
}

TEST(DrawPdfPage, HelperKeepsTheDocumentOpenAndAsksForBytesItLacks) {
  const QByteArray bytes = textPage();
  auto ask = [](const DrawRequest &r) {
    return answerPdfRequest({static_cast<quint8>(PdfRequest::Draw), encodeDrawRequest(r)});
  };
  constexpr quint64 DOC = 0x5eed;
  // The order of these requests matters: the document stays held between calls, so this one
  // without bytes must come before the one that delivers them.
  EXPECT_EQ(ask({DOC, 0, 1, {}}).code, static_cast<quint8>(PdfStatus::Unknown));
  EXPECT_EQ(ask({DOC, 0, 1, bytes}).code, static_cast<quint8>(PdfStatus::Ok));
  const PdfMessage again = ask({DOC, 0, 1, {}});
  ASSERT_EQ(again.code, static_cast<quint8>(PdfStatus::Ok));
  EXPECT_EQ(decodePixels(again.payload).width, 300);
  EXPECT_EQ(ask({DOC, 3, 1, {}}).code, static_cast<quint8>(PdfStatus::Failed));
  EXPECT_EQ(ask({0x0dd, 0, 1, "not a PDF"}).code, static_cast<quint8>(PdfStatus::Damaged));
  // A drawing that a damaged file can't make: the client says so in the user's words.
  PdfContent broken;
  broken.bytes = "not a PDF";
  broken.pages = {{100, 100}};
  EXPECT_THROW(drawPdfPage(broken, 0, 1), UserError);
}

TEST(DrawPdfPage, OneDisplayListDrawnByManyThreadsAtOnce) {
  PdfDocument doc(textPage());
  const auto list = doc.displayList(0);
  EXPECT_EQ(doc.displayList(0), list); // recorded once
  const PdfPagePixels alone = drawPageList(*list, 1.5);
  std::vector<std::future<PdfPagePixels>> draws;
  for (int i = 0; i < 4; ++i) {
    // The async policy forces real threads; the default one could put off each drawing until get()
    // and run them one by one.
    draws.push_back(std::async(std::launch::async, [&] { return drawPageList(*list, 1.5); }));
  }
  for (auto &d : draws) {
    EXPECT_EQ(d.get().rgb, alone.rgb);
  }
}

TEST(DrawPdfPage, PixelRecordsOutsideTheirDataAreRefused) {
  // In turn: 11 bytes where 6 × 2 are needed; rows of 5 bytes for 2 pixels, though 5 × 2 matches
  // the data; some 400 MB claimed with no data; a negative width whose total size still works out
  // as 0.
  for (const PdfPagePixels &bad :
       {PdfPagePixels{2, 2, 6, QByteArray(11, 0)}, PdfPagePixels{2, 2, 5, QByteArray(10, 0)},
        PdfPagePixels{1 << 14, 1 << 13, 3 << 14, {}}, PdfPagePixels{-1, 0, -3, {}}}) {
    EXPECT_THROW(decodePixels(encodePixels(bad)), std::runtime_error);
  }
  EXPECT_EQ(decodePixels(encodePixels({2, 2, 6, QByteArray(12, 0)})).height, 2);
}

} // namespace
} // namespace tessaro
