// The text model as it travels from the helper: where each character comes from is sent as
// stretches and must come back unit for unit, and maps that do not fit the text are refused.
#include "pdf/pdf_model.h"
#include "pdf/pdf_wire.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessaro {
namespace {

// "ab cd\n" from two runs: a run, a separator, a run whose units skip one, a separator.
DocumentModel model(std::vector<int32_t> item, std::vector<int32_t> idx) {
  DocumentModel m;
  m.kind = DocKind::Pdf;
  m.text = QStringLiteral("ab cd\n");
  auto c = std::make_shared<PdfContent>();
  c->pages = {{100, 100}};
  c->items.push_back(TextRun{0, 1, 1, 1, 1, 1, 1, {1, 2, 3}});
  c->items.push_back(TextRun{0, 5, 1, 1, 1, 1, 1, {5, 6, 7, 8}});
  c->cItem = std::move(item);
  c->cIdx = std::move(idx);
  m.pdf = c;
  return m;
}

TEST(PdfWire, WhereEachCharacterComesFromArrivesAsSent) {
  const std::vector<int32_t> item{0, 0, -1, 1, 1, -1};
  const std::vector<int32_t> idx{0, 1, -1, 0, 2, -1};
  const DocumentModel back = decodePdfModel(encodePdfModel(model(item, idx)), {}, 0);
  EXPECT_EQ(back.text, u"ab cd\n"_qs);
  EXPECT_EQ(back.pdf->cItem, item);
  EXPECT_EQ(back.pdf->cIdx, idx);
}

// Every flag of a run arrives as sent, alone and together; a model of another layout is refused.
TEST(PdfWire, RunFlagsArriveAsSentAndOtherFormatsAreRefused) {
  const std::vector<int32_t> item{0, 0, -1, 1, 1, -1};
  const std::vector<int32_t> idx{0, 1, -1, 0, 2, -1};
  DocumentModel m = model(item, idx);
  auto c = std::make_shared<PdfContent>(*m.pdf);
  c->items[0].bold = c->items[0].rotated = true;
  c->items[1].italic = c->items[1].unsure = true;
  m.pdf = c;
  const QByteArray payload = encodePdfModel(m);
  const DocumentModel back = decodePdfModel(payload, {}, 0);
  EXPECT_EQ(back.pdf->items, c->items);
  QByteArray other = payload;
  other[0] = static_cast<char>(other[0] + 1);
  EXPECT_THROW(decodePdfModel(other, {}, 0), std::runtime_error);
}

TEST(PdfWire, MapsThatDoNotFitTheTextAreRefused) {
  const struct {
    const char *what;
    std::vector<int32_t> item, idx;
  } cases[] = {
      {"a separator with an index", {0, 0, -1, 1, 1, -1}, {0, 1, 3, 0, 1, -1}},
      {"a run without an index", {0, 0, -1, 1, 1, -1}, {0, -1, -1, 0, 1, -1}},
      {"an index past its run", {0, 0, -1, 1, 1, -1}, {0, 1, -1, 0, 3, -1}},
      {"a run that does not exist", {0, 0, -1, 2, 2, -1}, {0, 1, -1, 0, 1, -1}},
      {"fewer units than the text", {0, 0, -1, 1, 1}, {0, 1, -1, 0, 1}},
      {"more units than the text", {0, 0, -1, 1, 1, -1, -1}, {0, 1, -1, 0, 1, -1, -1}},
  };
  for (const auto &c : cases) {
    EXPECT_THROW(decodePdfModel(encodePdfModel(model(c.item, c.idx)), {}, 0), std::runtime_error)
        << c.what;
  }
}

// A request arrives whole and as sent; one cut short or with bytes after it is refused.
TEST(PdfWire, RequestsArriveAsSentAndBrokenOnesAreRefused) {
  const QByteArray load = encodeLoadRequest({7, QByteArrayLiteral("%PDF")});
  const auto l = decodeLoadRequest(load);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->doc, 7u);
  EXPECT_EQ(l->bytes, QByteArrayLiteral("%PDF"));

  const QByteArray draw = encodeDrawRequest({9, 3, 1.5, {}});
  const auto d = decodeDrawRequest(draw);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->doc, 9u);
  EXPECT_EQ(d->page, 3);
  EXPECT_EQ(d->scale, 1.5);
  EXPECT_TRUE(d->bytes.isEmpty());

  const QByteArray recognise =
      encodeRecogniseRequest({4, QByteArrayLiteral("%PDF"), QStringLiteral("ita+eng")});
  const auto r = decodeRecogniseRequest(recognise);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->langs, QStringLiteral("ita+eng"));
  EXPECT_FALSE(decodeRecogniseRequest(encodeRecogniseRequest({4, {}, QStringLiteral("../x")})));

  const QByteArray progress = encodeOcrProgress({2, 5});
  const auto p = decodeOcrProgress(progress);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->done, 2);
  EXPECT_EQ(p->total, 5);
  EXPECT_FALSE(decodeOcrProgress(encodeOcrProgress({6, 5})));
  EXPECT_FALSE(decodeOcrProgress(encodeOcrProgress({-1, 5})));

  const auto cut = [](const QByteArray &whole) { return whole.chopped(1); };
  const auto longer = [](const QByteArray &whole) { return whole + '\0'; };
  EXPECT_FALSE(decodeLoadRequest(cut(load)));
  EXPECT_FALSE(decodeLoadRequest(longer(load)));
  EXPECT_FALSE(decodeDrawRequest(cut(draw)));
  EXPECT_FALSE(decodeDrawRequest(longer(draw)));
  EXPECT_FALSE(decodeRecogniseRequest(cut(recognise)));
  EXPECT_FALSE(decodeRecogniseRequest(longer(recognise)));
  EXPECT_FALSE(decodeOcrProgress(cut(progress)));
  EXPECT_FALSE(decodeOcrProgress(longer(progress)));
}

} // namespace
} // namespace tessaro
