// Paragraph and table layout of Word pages.
#include "word_fixture.h"

#include "views/document_fonts.h"
#include "views/word_lines.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

constexpr double MARGIN = 96; // 1440 twips

// The height includes the paragraph's spacing before and after as well as its lines. The block is
// counted among the body blocks of the first page without a bounds check, so a test must keep the
// paragraph it measures on that page.
double bodyHeight(const Drawn &d, size_t block) {
  return bodyOf(d.left.pages[0], d.left)[block]->box->h;
}

TEST(WordParagraphs, EmptyParagraphIsOneLineAndALineBreakTwo) {
  const auto d = drawOne(para(run("x")) + para({}) + para(QStringLiteral("<w:r><w:br/></w:r>")) +
                         para(run("x") + QStringLiteral("<w:r><w:br/></w:r>")));
  const double line = bodyHeight(*d, 0);
  // The checks below compare heights with this line only, so a layout in which every height is
  // zero would pass them without this minimum.
  EXPECT_GT(line, 10);
  EXPECT_DOUBLE_EQ(bodyHeight(*d, 1), line);
  EXPECT_DOUBLE_EQ(bodyHeight(*d, 2), 2 * line);
  EXPECT_DOUBLE_EQ(bodyHeight(*d, 3), line) << "a trailing break adds no line";
  // An empty paragraph is as tall as its mark's font, a paragraph with text as its text's.
  const QString bigMark = QStringLiteral(R"(<w:rPr><w:sz w:val="44"/></w:rPr>)");
  // The size is in half-points: 44 is 22 points, twice the 11 points of the unstyled text, hence
  // the doubled line for the empty paragraph. Where there is text, the mark's size plays no part.
  const auto marked = drawOne(para({}, bigMark) + para(run("x"), bigMark));
  EXPECT_NEAR(bodyHeight(*marked, 0), 2 * line, 0.1);
  EXPECT_DOUBLE_EQ(bodyHeight(*marked, 1), line);
}

TEST(WordParagraphs, ARunsFontGivesItsLinesTheirHeight) {
  // A font whose tables add a line gap (Liberation Serif: 1.15 em) keeps it when only the runs
  // are set in it, over a paragraph font without one (Carlito: none).
  const QString serif = QStringLiteral(
      R"(<w:rFonts w:ascii="Liberation Serif" w:hAnsi="Liberation Serif"/><w:sz w:val="22"/>)");
  // The same font and size are given once on the run alone and once as the document's default. In
  // the first case the paragraph's own font has no line gap, so the gap can only come from the
  // run.
  const auto byRun = drawOne(para(run("riga", serif)));
  DocxParts styled;
  styled.body = para(run("riga"));
  styled.styles = QStringLiteral(R"(<w:docDefaults><w:rPrDefault><w:rPr>)") + serif +
                  QStringLiteral(R"(</w:rPr></w:rPrDefault></w:docDefaults>)");
  const auto byStyle = drawOne(styled);
  // 22 half-points are 11 points, and at 4/3 px to the point that is 14.67 px. With 1.15 em to the
  // line, the expected height is about 16.9 px.
  const double px = 11 * 4 / 3.0;
  const double single = singleLineEms(pageFont({QStringLiteral("Liberation Serif")}, px)) * px;
  // If another font without the line gap were picked, both checks below would still agree with it
  // and prove nothing, so the test stops here.
  ASSERT_GT(single, 1.14 * px) << "the font's line gap";
  EXPECT_NEAR(bodyHeight(*byStyle, 0), single, 0.05);
  EXPECT_NEAR(bodyHeight(*byRun, 0), single, 0.05);
}

TEST(WordParagraphs, ALineOfMixedFontsTakesTheHighestReachAndTheDeepestDescent) {
  // Heights of one line of 12-point text set in two fonts, in twips, as LibreOffice 7.4 lays them
  // out: each font reaches its ascent and line gap above the baseline, its descent below.
  struct Case {
    const char *second;
    double twips;
  };
  // The first row can be worked out by hand: 12 points are 240 twips, and 240 × 1.15 = 276. The
  // others are more than either font's own line where one font reaches higher and the other goes
  // deeper.
  const Case cases[] = {
      {"Liberation Serif", 276}, // one font: its own line
      {"Liberation Mono", 296},  // Serif's reach, Mono's descent
      {"Liberation Sans", 277},  // Sans reaches higher, Serif goes deeper
      {"DejaVu Sans", 281},
  };
  const auto font = [](const char *family) {
    return QStringLiteral(R"(<w:rFonts w:ascii="%1" w:hAnsi="%1"/><w:sz w:val="24"/>)")
        .arg(QLatin1String(family));
  };
  for (const Case &c : cases) {
    // Spacing before and after is set to zero, so the height of the box is that of its one line.
    const auto d = drawOne(para(run("serif ", font("Liberation Serif")) + run("altro", font(c.second)),
                                R"(<w:spacing w:before="0" w:after="0"/>)"));
    // The table is in twips and the layout in pixels: 276 / 15 = 18.4 px. The tolerance of 0.02 px
    // is less than one twip, so a height off by a single twip fails.
    EXPECT_NEAR(bodyHeight(*d, 0), c.twips / 15, 0.02) << c.second;
  }
  // A document that sets its lines without leading (w:noLeading) drops every font's line gap.
  const Case withoutLeading[] = {{"Liberation Serif", 266}, {"Liberation Mono", 286}, {"Liberation Sans", 269}};
  for (const Case &c : withoutLeading) {
    DocxParts parts;
    parts.body = para(run("serif ", font("Liberation Serif")) + run("altro", font(c.second)),
                      R"(<w:spacing w:before="0" w:after="0"/>)");
    parts.extra = {{QStringLiteral("word/settings.xml"),
                    QStringLiteral(R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/)"
                                   R"(wordprocessingml/2006/main"><w:compat><w:noLeading/></w:compat>)"
                                   R"(</w:settings>)")
                        .toUtf8()}};
    // The settings are a part of their own, and this relationship is what ties them to the
    // document, so the part and the relationship have to be given together.
    parts.docRels = QStringLiteral(
        R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
        R"(relationships/settings" Target="settings.xml"/>)");
    EXPECT_NEAR(bodyHeight(*drawOne(parts), 0), c.twips / 15, 0.02) << c.second << " without leading";
  }
}

TEST(WordParagraphs, SpacingAddsUpAndLineRules) {
  const auto d =
      drawOne(para(run("a"),
                   R"(<w:spacing w:before="150" w:after="300" w:line="300" w:lineRule="exact"/>)") +
              para(run("b"), R"(<w:spacing w:line="480" w:lineRule="auto"/>)") + para(run("c")));
  // Spacing and exact line heights are in twips: 150 / 15 = 10 px before, a line of 300 / 15 = 20
  // px, and 300 / 15 = 20 px after, 50 px in all.
  EXPECT_DOUBLE_EQ(bodyHeight(*d, 0), 10 + 20 + 20);
  // With the rule "auto" the value counts in 240ths of a line, so 480 means two lines. The
  // unstyled third paragraph gives the single line to compare with.
  EXPECT_NEAR(bodyHeight(*d, 1), 2 * bodyHeight(*d, 2), 0.01) << "double spacing";
}

TEST(WordParagraphs, LinesStandInTheirRoomAsLibreOfficeSetsThem) {
  // Room added to a fixed height lies above the text, room of a multiple of lines below it.
  const auto d = drawOne(para(run("alto"), R"(<w:spacing w:after="0" w:line="800" w:lineRule="exact"/>)") +
                         para(run("doppio"), R"(<w:spacing w:line="480" w:lineRule="auto"/>)"));
  const double exact = 800 / 15.0;
  EXPECT_DOUBLE_EQ(bodyHeight(*d, 0), exact);
  const auto high = wordCharBox(d->left, 0);
  const auto twice = wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(u"doppio")));
  ASSERT_TRUE(high && twice);
  EXPECT_NEAR(high->rect.bottom(), MARGIN + exact, 1.5) << "at the foot of its exact line";
  EXPECT_NEAR(twice->rect.top(), MARGIN + exact, 1.5) << "at the top of its double line";
}

TEST(WordParagraphs, RaisedSpacedAndScaledRuns) {
  const QString word = QStringLiteral("mmmm");
  struct Case {
    const char *rPr;
    // A width of 0 marks the spaced run, whose growth is a fixed number of pixels and not a
    // factor; the loop works it out.
    double width, raise; // over the plain word's width; px above its baseline
  };
  // The position is in half-points, so 12 raises by 6 points. Letter spacing is in twips, 60 being
  // 3 points, and the scale is in percent.
  const Case cases[] = {
      {"", 1, 0},
      {R"(<w:position w:val="12"/>)", 1, 6 * PX},
      {R"(<w:position w:val="-12"/>)", 1, -6 * PX},
      {R"(<w:spacing w:val="60"/>)", 0, 0}, // 3 points after each letter: checked below
      {R"(<w:w w:val="200"/>)", 2, 0},
  };
  // The underline shows how far a run is raised, since it moves with its text. The "x " before the
  // word takes offsets 0 and 1, which puts the four letters at 2 to 5. A lambda that returns a
  // value cannot use ASSERT, so missing results are reported and then replaced by zeros.
  const auto measure = [&](const char *rPr) {
    const auto d = drawOne(para(run(QStringLiteral("x ")) +
                                run(word, QStringLiteral(R"(<w:u w:val="single"/>)") +
                                              QString::fromLatin1(rPr))));
    const auto first = wordCharBox(d->left, 2), last = wordCharBox(d->left, 5);
    const std::vector<Decoration> under = decorationsOf(d->left.pages[0]);
    EXPECT_TRUE(first && last && under.size() == 1) << rPr;
    return std::pair(first && last ? last->rect.right() - first->rect.left() : 0,
                     under.empty() ? 0 : under[0].y);
  };
  const auto [plainWidth, plainUnder] = measure("");
  for (const Case &c : cases) {
    const auto [width, under] = measure(c.rPr);
    // The room is added after each letter, the last included: 4 letters × 3 points × 4/3 px = 16
    // px more than the plain word.
    const double expected = c.width > 0 ? c.width * plainWidth : plainWidth + 4 * 3 * PX;
    EXPECT_NEAR(width, expected, 1.5) << c.rPr;
    // Page y grows downwards, so a raised underline has the smaller y and the difference comes out
    // positive.
    EXPECT_NEAR(plainUnder - under, c.raise, 0.5) << c.rPr;
  }
}

TEST(WordParagraphs, RightToLeftParagraphsStartAtTheRight) {
  const QString arabic = QStringLiteral("مرحبا بالعالم");
  struct Case {
    const char *pPr;
    bool atRight;
  };
  // In a right-to-left paragraph "left" means the side where the text starts, which is the right,
  // and "right" means the opposite. Arabic letters alone do not turn the paragraph: without w:bidi
  // it stays at the left margin.
  for (const Case &c : {Case{"", false}, Case{"<w:bidi/>", true},
                        Case{R"(<w:bidi/><w:jc w:val="left"/>)", true},
                        Case{R"(<w:bidi/><w:jc w:val="right"/>)", false}}) {
    const auto d = drawOne(para(run(arabic), QString::fromLatin1(c.pPr)));
    const std::vector<PageLine> lines = wordLines(d->left);
    ASSERT_EQ(lines.size(), 1u) << c.pPr;
    // 794 is the A4 width of 793.7 px rounded up. The tolerance of 1 px below takes in the
    // difference.
    const double right = 794 - MARGIN;
    EXPECT_NEAR(c.atRight ? lines[0].rect.right() : lines[0].rect.left(), c.atRight ? right : MARGIN, 1)
        << c.pPr;
  }
}

TEST(WordParagraphs, BordersAndShadingFrameParagraphsBorderedTogether) {
  DocxParts parts;
  parts.styles = QStringLiteral(
      R"(<w:style w:type="paragraph" w:styleId="Code"><w:pPr><w:pBdr>)"
      R"(<w:top w:val="single" w:sz="8" w:space="4" w:color="FF0000"/><w:left w:val="single" w:sz="8" w:space="4"/>)"
      R"(<w:bottom w:val="single" w:sz="8" w:space="4"/><w:right w:val="single" w:sz="8" w:space="4"/>)"
      R"(<w:between w:val="dashed" w:sz="8" w:space="0"/></w:pBdr>)"
      R"(<w:shd w:val="clear" w:fill="EEEEEE"/><w:ind w:left="720"/></w:pPr></w:style>)");
  const QString code = para(run("code"), R"(<w:pStyle w:val="Code"/>)");
  parts.body = code + code + code + para(run("after"));
  const auto d = drawOne(parts);
  const std::vector<const PlacedBox *> body = bodyOf(d->left.pages[0], d->left);
  ASSERT_EQ(body.size(), 4u);
  // The frame stands outside the text by the space of 4 points and the line of 1 point, 5 × 4/3 =
  // 6.67 px. The indent of 720 twips is 48 px, so the frame runs from 96 + 48 - 6.67 = 137.33 px
  // to about 704.4 px.
  const double pad = (4 + 1) * PX, x0 = MARGIN + 48 - pad, x1 = 11906 / 15.0 - MARGIN + pad;
  std::vector<std::pair<double, BorderStyle>> across; // horizontal rules: page y and style
  for (size_t i = 0; i < 3; ++i) {
    const WordBox &b = *body[i]->box;
    int upright = 0;
    // Rules are kept relative to their box. The expected x values therefore lose the margin, and
    // the y values gain the box's own position, so that rules of different paragraphs can be
    // compared on the page.
    for (const WordRule &r : b.rules) {
      EXPECT_DOUBLE_EQ(r.width, PX) << "8 eighths of a point";
      if (r.line.y1() == r.line.y2()) {
        EXPECT_NEAR(r.line.x1(), x0 - MARGIN, 0.01);
        EXPECT_NEAR(r.line.x2(), x1 - MARGIN, 0.01);
        across.emplace_back(body[i]->at.y() + r.line.y1(), r.style);
      } else {
        ++upright;
      }
    }
    EXPECT_EQ(upright, 2) << "left and right on paragraph " << i;
    ASSERT_FALSE(b.fills.empty());
    EXPECT_EQ(b.fills.front().color, QColor(0xEE, 0xEE, 0xEE));
    // Each paragraph takes 5 characters in the document's text, the four letters and the break
    // after them, so paragraph i begins at offset 5i.
    const auto text = wordCharBox(d->left, static_cast<int>(5 * i));
    ASSERT_TRUE(text);
    EXPECT_TRUE(b.fills.front().rect.translated(body[i]->at).contains(text->rect.center()));
  }
  // The top on the first, the line between them twice, the bottom on the last.
  ASSERT_EQ(across.size(), 4u);
  // The dashed "between" line takes the place of the bottom and top borders where two framed
  // paragraphs meet, so the single lines are left only at the two ends of the group.
  EXPECT_EQ(across[0].second, BorderStyle::Single);
  EXPECT_EQ(across[1].second, BorderStyle::Dashed);
  EXPECT_EQ(across[2].second, BorderStyle::Dashed);
  EXPECT_EQ(across[3].second, BorderStyle::Single);
  // The pairs compare by y first, so this shows that the rules were collected from the top of the
  // page down.
  EXPECT_TRUE(std::is_sorted(across.begin(), across.end()));
  EXPECT_TRUE(body[3]->box->rules.empty() && body[3]->box->fills.empty());
  // The framed paragraphs grow by the room of the lines above and below them.
  EXPECT_NEAR(body[0]->box->h - body[1]->box->h, pad, 0.01);
  EXPECT_NEAR(body[2]->box->h - body[1]->box->h, pad - PX, 0.01) << "less the line between";
}

// The "%1." in the level text is Word's own placeholder for the number, so this string must not go
// through arg(). The level's indent is 720 twips = 48 px, with 360 twips = 24 px hanging.
const QString NUMBERING =
    QStringLiteral(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>)"
                   R"(<w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:pPr>)"
                   R"(<w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>)"
                   R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");

// The extra properties follow the numbering, and an indent among them is the paragraph's own,
// which takes precedence over the one its list level gives.
QString item(const QString &text, const QString &extra = {}) {
  return para(run(text), R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)" + extra);
}

TEST(WordParagraphs, LabelsHangAndTheTextStartsAtTheIndent) {
  DocxParts parts;
  parts.numbering = NUMBERING;
  parts.body = item("Intro") + item("Tab", R"(<w:ind w:left="720" w:hanging="0"/>)");
  const auto d = drawOne(parts);
  // Labels are part of the document's text, so the first label starts at offset 0 and the words
  // have to be searched for.
  const int intro = static_cast<int>(d->a.m.text.indexOf(u"Intro"));
  const auto text = wordCharBox(d->left, intro);
  const auto label = wordCharBox(d->left, 0);
  ASSERT_TRUE(text && label);
  EXPECT_NEAR(label->rect.left(), MARGIN + 48 - 24, 0.5) << "the label box hangs 24 px";
  EXPECT_NEAR(text->rect.left(), MARGIN + 48, 0.5) << "the text begins at the indent";
  // Without a hanging indent the label is followed by an em space.
  const int tab = static_cast<int>(d->a.m.text.indexOf(u"Tab"));
  const auto second = wordCharBox(d->left, tab);
  // One character stands between the label and the text, so two before the text is the label's
  // last character.
  const auto labelEnd = wordCharBox(d->left, tab - 2);
  ASSERT_TRUE(second && labelEnd);
  // The em is that of the 11-point text: 11 × 4/3 = 14.67 px.
  EXPECT_NEAR(second->rect.left() - labelEnd->rect.right(), 11 * PX, 0.5);
}

TEST(WordParagraphs, LongWordsBreak) {
  // The word has no place to break at and is far wider than a line, so it has to be split between
  // letters. Its length also makes a layout that measures the rest of the word again for each line
  // very slow.
  const QString word(100'000, QLatin1Char('w'));
  const auto d = drawOne(para(run("a")) + para(run(word)));
  const auto a = wordCharBox(d->left, 0);
  // The word starts at offset 2, after "a" and the paragraph's end, so its last letter is at 2 +
  // 99,999.
  const auto last = wordCharBox(d->left, 2 + 100'000 - 1);
  ASSERT_TRUE(a && last);
  EXPECT_GT(last->rect.top(), a->rect.bottom() + 100) << "broken over many lines";
  // The first, a middle and the last letter stand for the whole word: none may pass the right
  // margin.
  for (const int off : {2, 50'000, 2 + 99'999}) {
    const auto c = wordCharBox(d->left, off);
    ASSERT_TRUE(c);
    EXPECT_LE(c->rect.right(), 794 - MARGIN + 1) << off;
  }
}

const QString TAB = QStringLiteral("<w:r><w:tab/></w:r>");

QString tabs(const QString &stops) { return QStringLiteral("<w:tabs>%1</w:tabs>").arg(stops); }

// Positions are in twips from the start of the text column, so 4500 is a stop at 300 px and 3000
// one at 200 px.
QString stop(const char *val, int pos, const char *leader = "none") {
  return QStringLiteral(R"(<w:tab w:val="%1" w:pos="%2" w:leader="%3"/>)")
      .arg(QLatin1String(val))
      .arg(pos)
      .arg(QLatin1String(leader));
}

TEST(WordParagraphs, TabStops) {
  DocxParts parts;
  parts.styles = QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="T"><w:pPr>)") +
                 tabs(stop("left", 3000)) + QStringLiteral("</w:pPr></w:style>");
  // Each paragraph uses letters that appear nowhere else in the text, because the checks find them
  // by their first occurrence.
  parts.body =
      para(run("a") + TAB + run("b")) +                                              // default
      para(run("c") + TAB + run("dd"), tabs(stop("right", 4500, "dot"))) +           // right
      para(run("e") + TAB + run("ffff"), tabs(stop("center", 4500))) +               // centre
      para(run("g") + TAB + run("123,45"), tabs(stop("decimal", 4500))) +            // decimal
      para(run("h") + TAB + run("i"), R"(<w:pStyle w:val="T"/>)") +                  // style
      para(run("j") + TAB + run("k"), R"(<w:pStyle w:val="T"/>)" + tabs(stop("clear", 3000))) +
      para(run("l") + QStringLiteral(R"(<w:r><w:ptab w:relativeTo="margin" w:alignment="right")"
                                     R"( w:leader="none"/></w:r>)") +
           run("m"));
  parts.extra = {{QStringLiteral("word/settings.xml"),
                  QStringLiteral(R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/)"
                                 R"(wordprocessingml/2006/main"><w:defaultTabStop w:val="709"/>)"
                                 R"(</w:settings>)")
                      .toUtf8()}};
  parts.docRels = QStringLiteral(
      R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
      R"(relationships/settings" Target="settings.xml"/>)");
  // The stops in the checks are 709 / 15 = 47.27 px, 3000 / 15 = 200 px and 4500 / 15 = 300 px,
  // each counted from the margin at 96 px.
  const auto d = drawOne(parts);
  const QString &text = d->a.m.text;
  // Gives the rectangle of the k-th character of the first occurrence of s. If there is none, it
  // reports that and returns an empty rectangle, so the remaining checks still run.
  const auto box = [&](const char *s, int k = 0) {
    const auto b = wordCharBox(d->left, static_cast<int>(text.indexOf(QLatin1String(s))) + k);
    EXPECT_TRUE(b) << s;
    return b ? b->rect : QRectF();
  };
  EXPECT_NEAR(box("b").left(), MARGIN + 709 / 15.0, 0.5) << "the document's default stop";
  EXPECT_NEAR(box("dd", 1).right(), MARGIN + 4500 / 15.0, 0.5) << "right: the text ends there";
  // The middle of the text is half the sum of its left and right edges, so the sum must be twice
  // the stop: 2 × 396 = 792 px.
  EXPECT_NEAR(box("ffff").left() + box("ffff", 3).right(), 2 * (MARGIN + 4500 / 15.0), 1)
      << "centred on the stop";
  // Character 3 of "123,45" is the comma, and its box must lie across the stop at 396 px.
  EXPECT_LE(box("123,45", 3).left(), MARGIN + 4500 / 15.0) << "the decimal mark on it";
  EXPECT_GE(box("123,45", 3).right(), MARGIN + 4500 / 15.0) << "the decimal mark on it";
  EXPECT_NEAR(box("i").left(), MARGIN + 3000 / 15.0, 0.5) << "the style's stop";
  // Clearing the style's only stop brings the default stops back, so the tab goes no further than
  // the first of them.
  EXPECT_NEAR(box("k").left(), MARGIN + 709 / 15.0, 0.5) << "cleared: the default stop";
  EXPECT_NEAR(box("m").right(), 794 - MARGIN, 0.75) << "a positional tab to the right margin";
  // The right stop's dot leader fills the tab's room on its line.
  const std::vector<Decoration> all = decorationsOf(d->left.pages[0]);
  // Only one of the stops asks for a leader, so anything more on the page would be a leader drawn
  // for a tab that has none.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].pattern.stroke, Stroke::Dots);
  EXPECT_GT(all[0].x0, box("c").right());
  EXPECT_LT(all[0].x1, box("dd").left());
  EXPECT_GT(all[0].x1 - all[0].x0, 200);
  // The dots must lie in the lower part of the line, between 0.6 and 1.0 of the letter's height
  // from its top, near the baseline.
  EXPECT_NEAR(all[0].y, box("c").top() + 0.8 * box("c").height(), 0.2 * box("c").height());
}

// Builds a value with only the named fields changed and the others at their defaults, so that a
// case in the table shows just what it is about. T has to be given, as it cannot be deduced from
// the lambda.
template <typename T, typename F> T with(F set) {
  T v;
  set(v);
  return v;
}

TEST(WordParagraphs, RunStyles) {
  // Stands for the properties of the paragraph around the run. A run's font and size come into its
  // style only where they differ from these, so a 12-point Calibri run gets neither.
  RunProps base;
  base.sz = 24;
  base.font = QStringLiteral("Calibri");
  struct Case {
    RunProps r;
    RunStyle expected;
  };
  // Sizes go in as half-points and come out as points, so 16 becomes 8 and 28 becomes 14. A style
  // compares equal only if all its fields do, so each case also checks that nothing else was set:
  // the dark blue highlight, for one, leaves the style empty.
  const Case cases[] = {
      // Same font and size as the paragraph, bold and coloured: no font of its own.
      {with<RunProps>([](RunProps &r) {
         r.b = true;
         r.sz = 24;
         r.color = QStringLiteral("#FF0000");
         r.font = QStringLiteral("Calibri");
       }),
       with<RunStyle>([](RunStyle &s) {
         s.bold = true;
         s.color = QColor(255, 0, 0);
       })},
      {with<RunProps>([](RunProps &r) {
         r.sz = 16;
         r.va = QStringLiteral("superscript");
       }),
       with<RunStyle>([](RunStyle &s) {
         // The style keeps the full 8 points and the raised position apart. The reduction for
         // superscripts comes later, when the text is drawn, as the last check of this test shows.
         s.pt = 8;
         s.shift = Shift::Super;
       })},
      {with<RunProps>([](RunProps &r) { r.hl = QStringLiteral("darkBlue"); }), RunStyle{}},
      // Right-to-left text in the complex-script typeface and size; other text ignores them.
      {with<RunProps>([](RunProps &r) {
         r.rtl = true;
         r.csFont = QStringLiteral("Arial");
         r.szCs = 28;
       }),
       with<RunStyle>([](RunStyle &s) {
         s.font = fontStack(QStringLiteral("Arial"));
         s.pt = 14;
       })},
      {with<RunProps>([](RunProps &r) {
         r.csFont = QStringLiteral("Arial");
         r.szCs = 28;
       }),
       RunStyle{}},
      {with<RunProps>([](RunProps &r) { r.hl = QStringLiteral("yellow"); }),
       with<RunStyle>([](RunStyle &s) { s.background = QColor(0xff, 0xf5, 0x9d); })},
      {with<RunProps>([](RunProps &r) {
         r.dstrike = true;
         r.font = QStringLiteral("Arial");
       }),
       with<RunStyle>([](RunStyle &s) {
         s.font = fontStack(QStringLiteral("Arial"));
         // The third member of the pattern is set both for a double strike and for the double wavy
         // underline below.
         s.strike = LinePattern{Stroke::Solid, false, true, false};
       })},
      {with<RunProps>([](RunProps &r) {
         r.u = true;
         r.uVal = QStringLiteral("wavyDouble");
         r.shd = QStringLiteral("#1F3864");
       }),
       with<RunStyle>([](RunStyle &s) {
         s.underline = LinePattern{Stroke::Wavy, false, true, false};
         s.background = QColor(0x1f, 0x38, 0x64);
       })},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(runCss(c.r, base) == c.expected);
  }
  // A superscript of 16 half-points in an 11-point paragraph is drawn at 0.68 × 8 points.
  const auto d = drawOne(para(
      run("m ") + run("m", R"(<w:vertAlign w:val="superscript"/><w:sz w:val="16"/>)") + run(" m")));
  const auto normal = wordCharBox(d->left, 0), raised = wordCharBox(d->left, 2);
  ASSERT_TRUE(normal && raised);
  // 0.68 × 8 / 11 is about 0.49, so the raised letter is nearly half as wide as the normal one.
  EXPECT_NEAR(raised->rect.width(), 0.68 * 8 / 11 * normal->rect.width(), 0.5);
}

TEST(WordFonts, StandInsAndFallbacksByKind) {
  // No document is drawn here, so the built-in fonts have to be loaded by hand before the first
  // one is looked up.
  loadDocumentFonts();
  const auto drawnWith = [](const char *typeface) {
    // QFontInfo tells the font that was really matched, while the QFont would only repeat the
    // names it was asked for.
    return QFontInfo(pageFont(fontStack(QString::fromLatin1(typeface)), 11 * PX));
  };
  // The stand-ins are built in: Carlito has Calibri's widths whatever the machine has.
  struct StandIn {
    const char *typeface, *family;
  };
  // "cambria" is in lower case on purpose of the check: the typeface's name must be found whatever
  // its case.
  for (const StandIn &c : {StandIn{"Calibri", "Carlito"}, StandIn{"cambria", "Caladea"},
                           StandIn{"Arial", "Liberation Sans"},
                           StandIn{"Times New Roman", "Liberation Serif"},
                           StandIn{"Courier New", "Liberation Mono"}}) {
    EXPECT_EQ(drawnWith(c.typeface).family(), QString::fromLatin1(c.family)) << c.typeface;
  }
  // A missing typeface is replaced by one of its kind, as fontconfig tells it.
  struct Kind {
    const char *typeface, *generic;
  };
  for (const Kind &c : {Kind{"Tahoma", "sans-serif"}, Kind{"Segoe UI", "sans-serif"},
                        Kind{"Frutiger LT 55 Roman", "sans-serif"}, Kind{"Georgia", "serif"},
                        Kind{"Consolas", "monospace"}}) {
    // The typeface is compared with what its generic kind gives on the same machine, so the test
    // does not depend on which fonts are installed there.
    EXPECT_EQ(drawnWith(c.typeface).family(), drawnWith(c.generic).family()) << c.typeface;
  }
  const auto monospaced = [](const char *typeface) {
    const QFontMetricsF m(pageFont(fontStack(QString::fromLatin1(typeface)), 11 * PX));
    // In a monospaced font the narrow "i" takes as much room as the wide "m".
    return m.horizontalAdvance(u'i') == m.horizontalAdvance(u'm');
  };
  EXPECT_TRUE(monospaced("Consolas"));
  EXPECT_FALSE(monospaced("Tahoma"));
  EXPECT_NEAR(singleLineEms(pageFont(fontStack(QStringLiteral("Calibri")), 11 * PX)), 1.22, 0.01);
  EXPECT_NEAR(singleLineEms(pageFont(fontStack(QStringLiteral("Times New Roman")), 16)), 1.15,
              0.01);
}

TEST(WordFonts, TextIsLaidOutAtItsExactSize) {
  loadDocumentFonts();
  // Most of these sizes are not whole pixels: 19 half-points are 12.67 px, while 21 and 24 give 14
  // and 16 px. A layout that rounds the size to whole pixels would get only those two right.
  for (const int halfPoints : {19, 20, 21, 22, 23, 24}) {
    const QString word(60, QLatin1Char('x'));
    const auto d = drawOne(para(run(word, QStringLiteral(R"(<w:rFonts w:ascii="Calibri"/>)"
                                                         R"(<w:sz w:val="%1"/>)")
                                              .arg(halfPoints))));
    const auto first = wordCharBox(d->left, 0), last = wordCharBox(d->left, 59);
    ASSERT_TRUE(first && last);
    const double px = halfPoints / 2.0 * PX;
    QRawFont raw = QRawFont::fromFont(pageFont({QStringLiteral("Carlito")}, px));
    // The size is set again on the raw font, so that the expected width is measured at the exact
    // fraction of a pixel.
    raw.setPixelSize(px);
    const QList<quint32> x = raw.glyphIndexesForString(QStringLiteral("x"));
    ASSERT_EQ(x.size(), 1);
    // Design metrics are the font's own widths scaled to the size, without the rounding that
    // hinting brings.
    const double advance = raw.advancesForGlyphIndexes(x, QRawFont::UseDesignMetrics)[0].x();
    // The tolerance is 0.2 percent of the word. Rounding 12.67 px to 13 would make it 2.6 percent
    // wider and fail.
    EXPECT_NEAR(last->rect.right() - first->rect.left(), 60 * advance, 60 * advance * 0.002)
        << halfPoints << " half-points";
  }
}

// The properties must come before the cell's content, and their element is left out when there are
// none. Both parts go in with one arg() call, so a percent sign in the first is not read as a
// placeholder.
QString cell(const QString &text, const QString &tcPr = {}) {
  return QStringLiteral("<w:tc>%1%2</w:tc>")
      .arg(tcPr.isEmpty() ? QString() : QStringLiteral("<w:tcPr>%1</w:tcPr>").arg(tcPr),
           para(run(text)));
}

QString row(const QString &cells) { return QStringLiteral("<w:tr>%1</w:tr>").arg(cells); }

// The reference points into the drawing, not into the list that bodyOf returns, so it holds only
// as long as the caller keeps the drawing.
const PlacedBox &firstBlock(const Drawn &d) { return *bodyOf(d.left.pages[0], d.left)[0]; }

// A table with half-point black lines around and between all its cells.
QString gridTable(const QString &content, const QString &tblPr = {}) {
  QString sides;
  for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    sides += QStringLiteral(R"(<w:%1 w:val="single" w:sz="4" w:color="000000"/>)").arg(side);
  }
  return QStringLiteral("<w:tbl><w:tblPr><w:tblBorders>%1</w:tblBorders>%2</w:tblPr>%3</w:tbl>")
      .arg(sides, tblPr, content);
}

// Horizontal rules of a table box that cross `x`, by their height.
std::vector<double> rulesAcross(const WordBox &table, double x) {
  std::vector<double> ys;
  for (const WordRule &r : table.rules) {
    const QLineF &l = r.line;
    if (l.y1() == l.y2() && std::min(l.x1(), l.x2()) < x && std::max(l.x1(), l.x2()) > x) {
      ys.push_back(l.y1());
    }
  }
  return ys;
}

TEST(WordTables, TheDocumentsGridAndCellShading) {
  const QString grid =
      QStringLiteral(R"(<w:tblGrid><w:gridCol w:w="1500"/><w:gridCol w:w="4500"/></w:tblGrid>)");
  const QString navy = QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="1F3864"/>)");
  // The line width is in eighths of a point, so 4 is half a point or 2/3 px, and half of it is the
  // 1/3 px added in the check of the second column.
  const auto d = drawOne(gridTable(grid + row(cell("Voce", navy) + cell("Descrizione lunga"))));
  const PlacedBox &table = firstBlock(*d);
  const auto second = wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(u"Descrizione")));
  ASSERT_TRUE(second);
  // A file without a compatibility mode is Word 2007's: the table stands its first cell's margin
  // left of the text.
  const double shift = 108 / 15.0;
  EXPECT_NEAR(second->rect.left(), MARGIN - shift + 1500 / 15.0 + 108 / 15.0 + 1 / 3.0, 0.5)
      << "the grid's first column, the cell margin and half the line";
  double right = 0;
  for (const WordRule &r : table.box->rules) {
    const QLineF &l = r.line;
    right = std::max({right, l.x1(), l.x2()});
  }
  // The grid's columns add up to 1500 + 4500 = 6000 twips = 400 px, and less the shift the last
  // line stands at 392.8 px in the table's own coordinates.
  EXPECT_NEAR(right, 6000 / 15.0 - shift, 1) << "the table as wide as its grid, not the page";
  ASSERT_EQ(table.box->fills.size(), 1u);
  const WordFill &fill = table.box->fills[0];
  EXPECT_EQ(fill.color, QColor(0x1f, 0x38, 0x64));
  // The shading fills the first column from its edge, cell margin included, so it starts left of
  // the text column and is the full 100 px wide.
  EXPECT_NEAR(fill.rect.left(), -shift, 0.01);
  EXPECT_NEAR(fill.rect.width(), 1500 / 15.0, 0.01);
  const auto voce = wordCharBox(d->left, 0);
  ASSERT_TRUE(voce);
  EXPECT_TRUE(fill.rect.translated(table.at).contains(voce->rect)) << "behind the cell's text";
}

TEST(WordTables, AVerticalMergeHasNoBordersInsideIt) {
  const QString restart = R"(<w:vMerge w:val="restart"/>)", cont = "<w:vMerge/>";
  const auto d = drawOne(gridTable(row(cell("A", restart) + cell("one")) +
                                   row(cell("", cont) + cell("two")) +
                                   row(cell("", cont) + cell("three"))));
  const WordBox &table = *firstBlock(*d).box;
  const auto a = wordCharBox(d->left, 0);
  const auto three = wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(u"three")));
  ASSERT_TRUE(a && three);
  // Rules are relative to the table's box, so the margin is taken off the page position. The
  // middle of a letter is well inside its column and away from the upright lines.
  const double inFirst = a->rect.center().x() - MARGIN;
  const double inSecond = three->rect.center().x() - MARGIN;
  EXPECT_EQ(rulesAcross(table, inFirst).size(), 2u) << "top and bottom only";
  // Three rows have four lines across: the top, two between the rows and the bottom. A count above
  // four would mean that two neighbouring cells each drew the line they share.
  EXPECT_EQ(rulesAcross(table, inSecond).size(), 4u) << "each line drawn once";
  EXPECT_NEAR(table.w, 794 - 2 * MARGIN, 0.5) << "tables take the text width";
  EXPECT_GT(three->rect.left() - a->rect.left(), 12) << "cell padding and widths";
}

TEST(WordTables, ColumnsFollowTheirContentAndTablesNest) {
  const QString inner = QStringLiteral("<w:tbl>%1</w:tbl>").arg(row(cell("in1") + cell("in2")));
  const auto d = drawOne(
      QStringLiteral("<w:tbl>%1</w:tbl>")
          .arg(row(cell("x") + QStringLiteral("<w:tc>%1%2</w:tc>").arg(inner, para(run("after")))) +
               row(cell("a much longer text in the first column") + cell("y"))));
  const QString &text = d->a.m.text;
  // The letter is searched for together with the paragraph's end, because "x" alone also appears
  // inside "text".
  const auto x = wordCharBox(d->left, static_cast<int>(text.indexOf(u"x\n")));
  const auto in2 = wordCharBox(d->left, static_cast<int>(text.indexOf(u"in2")));
  const auto y = wordCharBox(d->left, static_cast<int>(text.indexOf(u"y\n")));
  ASSERT_TRUE(x && in2 && y);
  // Both letters start their own column, so the distance between them is the first column's width.
  // The long text stands in the row of "y" and must widen the column for the row of "x" too.
  EXPECT_GT(y->rect.left() - x->rect.left(), 200) << "the long text widens its column";
  // The nested table lies in the outer second column, where "y" starts, so its own second column
  // has to begin further right.
  EXPECT_GT(in2->rect.left(), y->rect.left()) << "the nested table's second column";
}

TEST(WordTables, SixtyThreeColumnsStayOnThePage) {
  // The text column is 602 px wide, which leaves less than 10 px for each of the 63 columns, less
  // than their words need on one line. The columns have to shrink to fit and may not push the
  // table past its width.
  QString cells;
  for (int i = 0; i < 63; ++i) {
    cells += cell(QStringLiteral("cell%1").arg(i));
  }
  const auto d = drawOne(gridTable(row(cells) + row(cells)));
  const WordBox &table = *firstBlock(*d).box;
  // Without any rules the loop below would have nothing to check and would pass.
  EXPECT_FALSE(table.rules.empty());
  for (const WordRule &r : table.rules) {
    const QLineF &l = r.line;
    EXPECT_LE(std::max(l.x1(), l.x2()), table.w + 1);
  }
  EXPECT_EQ(d->left.pages.size(), 1u);
}

} // namespace
} // namespace tessaro::test
