// Text of every script laid out and painted: characters that no font covers are drawn as boxes,
// never a crash. Also run with a font configuration that holds DejaVu alone.
#include "painted_page.h"
#include "word_fixture.h"

#include "views/page_painter.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The test puts one paragraph per table entry into a single document, lays it out and paints its
// page once. It then finds each word again in the laid-out text, takes the boxes of its end
// characters and counts dark pixels between them. Character indexes link the text to the boxes, so
// both must count in UTF-16 units.
struct Script {
  const char *name;
  const char16_t *word;
};

const Script SCRIPTS[] = {
    {"Latin", u"contratto"},     {"Greek", u"Καλημέρα"},    {"Cyrillic", u"Привет"},
    {"Arabic", u"مرحبا"},        {"Hebrew", u"שלום"},       {"Devanagari", u"नमस्ते"},
    {"Malayalam", u"നമസ്കാരം"}, {"Tamil", u"வணக்கம்"},    {"Bengali", u"বিশ্ব"},
    {"Telugu", u"ప్రపంచం"},     {"Khmer", u"សួស្តី"},       {"Thai", u"สวัสดี"},
    {"CJK", u"你好世界"},        {"Emoji", u"😀🎉"},        {"Private use", u"\uE000\uE001"},
};

// Clipping to the image keeps pixel() within bounds; a rectangle wholly outside gives 0.
int inkIn(const QImage &img, const QRectF &r) {
  int n = 0;
  const QRect px = r.toAlignedRect().intersected(img.rect());
  for (int y = px.top(); y <= px.bottom(); ++y) {
    for (int x = px.left(); x <= px.right(); ++x) {
      n += qGray(img.pixel(x, y)) < 160 ? 1 : 0;
    }
  }
  return n;
}

TEST(WordScripts, EveryScriptIsLaidOutAndPaintedWithInk) {
  QString body;
  for (const Script &s : SCRIPTS) {
    body += para(run(QString::fromLatin1(s.name) + QStringLiteral(": ") +
                     QString::fromUtf16(s.word) + QStringLiteral(" fine")));
  }
  const auto d = drawOne(body);
  // Only page 0 is painted, so boxes from a further page would be checked against the wrong image.
  ASSERT_EQ(d->left.pages.size(), 1u);
  const QImage img = painted(d->left.pages[0]);
  for (const Script &s : SCRIPTS) {
    const QString word = QString::fromUtf16(s.word);
    const int at = static_cast<int>(d->a.m.text.indexOf(word));
    ASSERT_GE(at, 0) << s.name;
    const auto first = wordCharBox(d->left, at);
    // Sizes count UTF-16 units: the two emoji take four, so this index is the second half of a
    // surrogate pair.
    const auto last = wordCharBox(d->left, at + static_cast<int>(word.size()) - 1);
    // The +1 skips the space: "contratto" starts at 7 in its paragraph, so 7 + 9 + 1 = 17 is the
    // "f" of "fine".
    const auto after = wordCharBox(d->left, at + static_cast<int>(word.size()) + 1);
    ASSERT_TRUE(first && last && after) << s.name;
    // The union works in either direction, as a right-to-left word has its last character on the
    // left.
    const QRectF box = first->rect.united(last->rect);
    EXPECT_GT(box.width(), 4) << s.name << ": the word takes room";
    EXPECT_GT(inkIn(img, box), 8) << s.name << ": glyphs or missing-glyph boxes are drawn";
    EXPECT_NEAR(after->rect.center().y(), first->rect.center().y(), 2)
        << s.name << ": the line goes on after the word";
  }
}

} // namespace
} // namespace tessaro::test
