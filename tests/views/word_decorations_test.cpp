// Underlines, strikes, highlights and shading stand under or through exactly their run's glyphs.
#include "word_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// One decorated word of the first paragraph. The word is also the key that finds it again in the
// laid-out text, so it must not occur earlier in that text.
struct Decorated {
  const char *word;
  // Run properties as XML, passed to `run` along with the word.
  const char *rPr;
  // The pattern the drawn line must equal; `{}` stands for a default LinePattern.
  LinePattern pattern;
  // Chooses the height check: through the letters when true, under the baseline when false.
  bool strike;
};

const Decorated CASES[] = {
    {"single", R"(<w:u w:val="single"/>)", {Stroke::Solid, false, false, false}, false},
    {"double", R"(<w:u w:val="double"/>)", {Stroke::Solid, false, true, false}, false},
    {"thick", R"(<w:u w:val="thick"/>)", {Stroke::Solid, true, false, false}, false},
    {"dotted", R"(<w:u w:val="dotted"/>)", {Stroke::Dotted, false, false, false}, false},
    {"dashed", R"(<w:u w:val="dash"/>)", {Stroke::Dashed, false, false, false}, false},
    {"wavy", R"(<w:u w:val="wave"/>)", {Stroke::Wavy, false, false, false}, false},
    {"struck", "<w:strike/>", {}, true},
    {"twice", "<w:dstrike/>", {Stroke::Solid, false, true, false}, true},
    {"linked", R"(<w:u w:val="single"/><w:color w:val="0563C1"/>)", {}, false},
};

// Decorations whose middle lies within [x0, x1] on the line of `line`.
std::vector<Decoration> within(const std::vector<Decoration> &all, const QRectF &line, double x0,
                               double x1) {
  // The middle decides, not the ends, so a line that is somewhat too long or too short is still
  // returned and then fails the caller's check of its ends. The y test keeps out decorations at
  // the same x on other lines.
  std::vector<Decoration> out;
  for (const Decoration &d : all) {
    const double mid = (d.x0 + d.x1) / 2;
    if (mid > x0 && mid < x1 && d.y > line.top() && d.y < line.bottom()) {
      out.push_back(d);
    }
  }
  return out;
}

TEST(WordDecorations, UnderAndThroughExactlyTheirRunsGlyphs) {
  // Plain runs stand before, between and after the decorated words, so a decoration that spilled
  // over its run would miss the expected ends.
  QString content = run("Il contratto di ");
  for (const Decorated &c : CASES) {
    const QString word = QString::fromLatin1(c.word);
    content += word == u"linked"
                   ? QStringLiteral("<w:hyperlink>%1</w:hyperlink>").arg(run(word, c.rPr))
                   : run(word, QString::fromLatin1(c.rPr));
    content += run(" e ");
  }
  // The second paragraph wraps: each line of a decorated run has its own decoration.
  const QString many = QStringLiteral("parola ").repeated(40);
  // Forty words of seven characters with their spaces make 280 characters, enough to wrap; "fine"
  // occurs once and marks the end of the run.
  const auto d = drawOne(para(content) + para(run(many + QStringLiteral("fine"),
                                                  R"(<w:u w:val="words"/>)")));
  const std::vector<Decoration> all = decorationsOf(d->left.pages[0]);
  // Side 0 is laid out from model `a`, so offsets in this text are the ones `wordCharBox` takes
  // for `d->left`.
  const QString &text = d->a.m.text;
  for (const Decorated &c : CASES) {
    const QString word = QString::fromLatin1(c.word);
    const int at = static_cast<int>(text.indexOf(word));
    const auto first = wordCharBox(d->left, at);
    const auto last = wordCharBox(d->left, at + static_cast<int>(word.size()) - 1);
    ASSERT_TRUE(first && last) << c.word;
    // The window runs from the first letter's left edge to the last letter's right edge on the
    // first letter's line, which relies on the word not being broken across lines.
    const std::vector<Decoration> found = within(all, first->rect, first->rect.left(), last->rect.right());
    ASSERT_EQ(found.size(), 1u) << c.word;
    const Decoration &dec = found[0];
    EXPECT_NEAR(dec.x0, first->rect.left(), 0.75) << c.word;
    EXPECT_NEAR(dec.x1, last->rect.right(), 0.75) << c.word;
    EXPECT_TRUE(dec.pattern == c.pattern) << c.word;
    EXPECT_GT(dec.thickness, 0.3) << c.word;
    EXPECT_LT(dec.thickness, 3) << c.word;
    const double top = first->rect.top(), bottom = first->rect.bottom();
    const double mid = (top + bottom) / 2;
    // The bands are fractions of the character box. For a box from 0 to 20, a strike must lie
    // between 5 and 13 and an underline between 16 and 20, so the two can't be mistaken for each
    // other.
    if (c.strike) {
      EXPECT_GT(dec.y, top + 0.25 * (bottom - top)) << c.word << ": through the letters";
      EXPECT_LT(dec.y, mid + 0.15 * (bottom - top)) << c.word << ": above the baseline";
    } else {
      EXPECT_GT(dec.y, mid + 0.3 * (bottom - top)) << c.word << ": under the baseline";
      EXPECT_LT(dec.y, bottom) << c.word;
    }
  }
  // Words-only underlines: one per word, none under the spaces between them.
  const int firstWord = static_cast<int>(text.indexOf(u"parola"));
  // "parola" has six letters: offset 5 is its last letter and offset 6 the space after it.
  const auto a = wordCharBox(d->left, firstWord);
  const auto z = wordCharBox(d->left, firstWord + 5);
  const auto space = wordCharBox(d->left, firstWord + 6);
  ASSERT_TRUE(a && z && space);
  const auto inWord = within(all, a->rect, a->rect.left(), z->rect.right());
  // One underline drawn across the whole line would have its middle far to the right of this first
  // word, and the count would be 0.
  ASSERT_EQ(inWord.size(), 1u);
  EXPECT_NEAR(inWord[0].x1, z->rect.right(), 0.75);
  EXPECT_TRUE(within(all, space->rect, space->rect.left(), space->rect.right()).empty());
  const auto end = wordCharBox(d->left, static_cast<int>(text.indexOf(u"fine")));
  ASSERT_TRUE(end);
  EXPECT_GT(end->rect.top(), a->rect.bottom()) << "the run wraps";
  // `end` is the box of the "f" alone, while the underline's middle lies further into "fine"; the
  // extra 30 pixels let the window reach it.
  EXPECT_EQ(within(all, end->rect, end->rect.left(), end->rect.right() + 30).size(), 1u);
}

TEST(WordDecorations, HighlightAndShadingFillExactlyTheirRun) {
  const auto d = drawOne(
      para(run("plain ") + run("lit", R"(<w:highlight w:val="yellow"/>)") + run(" and ") +
           run("shaded", R"(<w:shd w:val="clear" w:color="auto" w:fill="1F3864"/>)") +
           run(" done")));
  const QString &text = d->a.m.text;
  std::vector<QRectF> fills;
  for (const PlacedBox &b : d->left.pages[0].word->boxes) {
    for (const WordFill &f : b.box->fills) {
      // Fill rectangles are relative to their box, so the box's position is added before they are
      // compared with character boxes on the page.
      fills.push_back(f.rect.translated(b.at));
    }
  }
  // Exactly two: the plain runs around the coloured ones must add no fill.
  ASSERT_EQ(fills.size(), 2u);
  // The fills are paired with words by position, so this relies on them being stored in the order
  // of the runs. `std::pair` turns both literals into pointers, which gives the two elements the
  // one type the list needs.
  for (const auto &[word, fill] : {std::pair(u"lit", fills[0]), std::pair(u"shaded", fills[1])}) {
    const QString w = QString::fromUtf16(word);
    const int at = static_cast<int>(text.indexOf(w));
    const auto first = wordCharBox(d->left, at);
    const auto last = wordCharBox(d->left, at + static_cast<int>(w.size()) - 1);
    ASSERT_TRUE(first && last);
    EXPECT_NEAR(fill.left(), first->rect.left(), 0.75) << w.toStdString();
    EXPECT_NEAR(fill.right(), last->rect.right(), 0.75) << w.toStdString();
  }
}

TEST(WordDecorations, TheRedlinesStrikeCoversExactlyTheRemovedWords) {
  const auto d = drawPair(para(run("Il contratto dura dodici mesi dal giorno della firma")),
                          para(run("Il contratto dura sei mesi dal giorno della firma")));
  // The fixture draws its sides with the last argument false; here the new side is drawn again
  // with it true, so that the removed "dodici" appears struck in the new version's line.
  const RenderedSide side = renderWordSide(d->a.m, d->b.m, 1, d->r, true);
  const std::vector<Decoration> all = decorationsOf(side.pages[0]);
  // The text has no underline or strike of its own, so the single decoration is the redline's.
  ASSERT_EQ(all.size(), 1u);
  std::optional<MarkBox> removed;
  for (const MarkBox &m : side.pages[0].marks) {
    if (m.redline) {
      removed = m;
    }
  }
  ASSERT_TRUE(removed);
  // The mark's box reaches one pixel beyond the letters on each side, so the strike's ends are
  // compared one pixel inside it.
  EXPECT_NEAR(all[0].x0, removed->rect.left() + 1, 0.75) << "from the first removed letter";
  EXPECT_NEAR(all[0].x1, removed->rect.right() - 1, 0.75) << "to the last";
  EXPECT_GT(all[0].y, removed->rect.top());
  EXPECT_LT(all[0].y, removed->rect.bottom());
  // Offset 0 is the "I" that opens the line. A strike placed from the start of the line instead of
  // at the removed words would begin at this letter and fail the check below.
  const auto il = wordCharBox(side, 0);
  ASSERT_TRUE(il);
  EXPECT_GT(all[0].x0, il->rect.right() + 20) << "not on the line's first letters";
}

} // namespace
} // namespace tessaro::test
