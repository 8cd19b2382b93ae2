// Long requests report their pieces of work as they go, up to the last, so that the client's
// watchdog times each piece rather than the whole job.
#include "pdf/page_embed_request.h"
#include "pdfhelper/pdf_service.h"

#include "pdf_writer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tessaro {
namespace {

using namespace test;

// The progress reports a request sent before its reply, and the reply.
struct Answer {
  std::vector<OcrProgress> told;
  PdfMessage reply;
};

Answer answer(PdfRequest kind, const QByteArray &payload) {
  Answer a;
  std::mutex m;
  a.reply = answerPdfRequest({static_cast<quint8>(kind), payload}, [&](const PdfMessage &msg) {
    std::lock_guard lock(m);
    ASSERT_EQ(msg.code, static_cast<quint8>(PdfStatus::Progress));
    const auto p = decodeOcrProgress(msg.payload);
    ASSERT_TRUE(p);
    a.told.push_back(*p);
  });
  return a;
}

void expectRisingToTheEnd(const Answer &a, int total) {
  EXPECT_EQ(a.reply.code, static_cast<quint8>(PdfStatus::Ok));
  ASSERT_FALSE(a.told.empty());
  for (size_t i = 0; i < a.told.size(); ++i) {
    EXPECT_EQ(a.told[i].total, total);
    if (i > 0) {
      EXPECT_GT(a.told[i].done, a.told[i - 1].done);
    }
  }
  EXPECT_EQ(a.told.back().done, total);
}

QByteArray manyPages(int n) {
  QList<QByteArray> pages;
  for (int i = 0; i < n; ++i) {
    pages << textAt(20, 50, 12, "pagina " + QByteArray::number(i + 1));
  }
  return pdfOfPages(pages);
}

// `n` sheets, each with the same page of an `n`-page source placed on it.
EmbedRequest eachPagePlaced(int n) {
  EmbedRequest request;
  request.sheets = manyPages(n);
  request.sources = {manyPages(n)};
  for (int i = 0; i < n; ++i) {
    request.placements.push_back({i, 0, i, QRectF(10, 10, 150, 200), {}});
  }
  return request;
}

TEST(LongRequests, ReadingReportsThePagesReadUpToTheLast) {
  constexpr int PAGES = 64; // enough for several reading threads
  expectRisingToTheEnd(answer(PdfRequest::Load, encodeLoadRequest({0, manyPages(PAGES)})), PAGES);
}

TEST(LongRequests, EmbeddingReportsThePagesPlacedUpToTheLast) {
  constexpr int PAGES = 5;
  const EmbedRequest request = eachPagePlaced(PAGES);
  expectRisingToTheEnd(answer(PdfRequest::Embed, encodeEmbedRequest(request)), PAGES);
}

// Through the helper process: the caller hears of the placements as they are done, and can stop.
TEST(LongRequests, EmbeddingThroughTheHelperTellsTheCallerAndStopsWhenAsked) {
  constexpr int PAGES = 5;
  const EmbedRequest request = eachPagePlaced(PAGES);
  std::vector<std::pair<int, int>> heard;
  const QByteArray pdf = embedPdfPages(request, [&](int done, int total) {
    heard.emplace_back(done, total);
    return true;
  });
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), std::make_pair(PAGES, PAGES));

  int asked = 0;
  EXPECT_THROW(embedPdfPages(request, [&](int, int) {
                 ++asked;
                 return false;
               }),
               Cancelled);
  EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace tessaro
