/*
 * Checks how positioned text runs become one linear text, and how the pictures and signature boxes
 * of a PDF are thinned out and matched. The helpers build pages of 300 by 400 points from runs
 * with made-up geometry, so the expected strings follow from coordinates. markRunningLines has to
 * go first where headers, footers or page numbers matter, since linearText turns the marked pages
 * into text, code unit maps and role ranges. The separator and reading order tests call linearText
 * without that marking. The last tests pass lists of visual items to dropRepeatedPictures and
 * attachSignatures, which change them in place, and to buildPdfModel.
 */
#include "pdfhelper/text_model.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessaro {
namespace {

// A run of 10-point text whose characters are 5 points wide.
RawRun run(int page, double x, double base, const QString &str, double fh = 10) {
  RawRun r;
  r.str = str;
  r.g.page = page;
  r.g.x = x;
  r.g.base = base;
  r.g.fh = fh;
  // The top lies four fifths of the font height above the baseline: a 10-point run on baseline 100
  // spans 92 to 102.
  r.g.top = base - fh * 0.8;
  r.g.h = fh;
  r.g.w = 5.0 * str.size();
  // One edge more than there are characters, hence the <=: the last entry is the right end of the
  // run. "ab" at 10 gives 10, 15 and 20. The step stays 5 points whatever fh is.
  for (qsizetype k = 0; k <= str.size(); ++k) {
    r.g.xs.push_back(static_cast<float>(x + 5.0 * k));
  }
  return r;
}

// The inner braces hold the page size and an empty list of runs, which the tests fill in.
std::vector<RawPage> pages(int n) { return std::vector<RawPage>(n, RawPage{{300, 400}, {}}); }

// Takes the pages by value, so the marks are set on a copy and a test can hand the same unmarked
// pages to pageNumbersOf afterwards.
QString textOf(std::vector<RawPage> p) {
  markRunningLines(p);
  return linearText(p).text;
}

TEST(RunningLines, FootersAndHeadersCountOnce) {
  // Both footers sit at baseline 390 of 400 and differ in one digit, which does not keep them from
  // counting as the same line. Of a repeated footer the last copy stays, so the text ends in "Page
  // 2 of 2" after both bodies.
  auto two = pages(2);
  for (int p = 0; p < 2; ++p) {
    two[p].runs = {run(p, 20, 100, QStringLiteral("Body %1").arg(p)),
                   run(p, 20, 390, QStringLiteral("Page %1 of 2").arg(p + 1))};
  }
  EXPECT_EQ(textOf(two), u"Body 0\nBody 1\nPage 2 of 2\n"_qs);

  // Of a repeated header the first copy stays, here the one on the second page, ahead of B. Two
  // pages of three are enough, and the space in "Re port" does not make it another line.
  auto three = pages(3);
  three[0].runs = {run(0, 20, 100, u"A"_qs)};
  three[1].runs = {run(1, 20, 20, u"Re port"_qs), run(1, 20, 100, u"B"_qs)};
  three[2].runs = {run(2, 20, 20, u"Report"_qs), run(2, 20, 100, u"C"_qs)};
  EXPECT_EQ(textOf(three), u"A\nRe port\nB\nC\n"_qs);

  auto five = pages(5);
  five[1].runs = {run(1, 20, 20, u"Draft"_qs)};
  five[3].runs = {run(3, 20, 20, u"Draft"_qs)};
  EXPECT_EQ(textOf(five), u"Draft\nDraft\n"_qs); // 2 of 5 pages is not running
}

// The text marked as page number in the linear text of `p`.
QStringList pageNumbersOf(std::vector<RawPage> p) {
  markRunningLines(p);
  const LinearText t = linearText(p);
  QStringList out;
  // A range runs from s up to but not including e, so its length is e - s. Ranges are taken
  // whatever role they carry, so one of an unexpected role would fail the tests too.
  for (const RoleRange &r : t.roles) {
    out << t.text.mid(r.s, r.e - r.s);
  }
  return out;
}

TEST(RunningLines, PageNumbersOnlyInRunningLinesNeverListLabels) {
  // The numbers set a fraction off the line's baseline, as another font places them.
  auto three = pages(3);
  // The four footer runs touch: "Pagina " has 7 characters and ends at 20 + 35 = 55, the number
  // ends at 60 and " di " at 80. Baselines 390.4 and 390.6 must still make one line, with no
  // spaces beyond those in the runs.
  for (int p = 0; p < 3; ++p) {
    three[p].runs = {run(p, 20, 100, QStringLiteral("Body %1").arg(p)),
                     run(p, 20, 390.4, u"Pagina "_qs), run(p, 55, 390.6, QString::number(p + 1)),
                     run(p, 60, 390.4, u" di "_qs), run(p, 80, 390.6, u"3"_qs)};
  }
  EXPECT_EQ(textOf(three), u"Body 0\nBody 1\nBody 2\nPagina 3 di 3\n"_qs);
  // The footer that stays is that of page 3, so page number and page count are both 3, and each
  // gets a range of its own.
  EXPECT_EQ(pageNumbersOf(three), (QStringList{u"3"_qs, u"3"_qs}));

  // Numbered items in the footer zone of each page: their labels are text, also where they
  // are set as runs of their own and equal the page count.
  auto items = pages(3);
  const QString item[] = {u"To assess risks"_qs, u"To report costs"_qs, u"To plan the work"_qs};
  // The labels count up from page to page as page numbers do, but the words after them differ, so
  // the lines do not repeat.
  for (int p = 0; p < 3; ++p) {
    items[p].runs = {run(p, 20, 100, QStringLiteral("Body %1").arg(p)),
                     run(p, 20, 380, QStringLiteral("%1.").arg(p + 1)),
                     run(p, 40, 380.6, item[p])};
  }
  EXPECT_EQ(pageNumbersOf(items), QStringList{});
  // A single page has no repetition to go by, so the wording decides: "1. To assess" begins with
  // the page's number and stays text, while "Page 1 of 1" yields both of its numbers.
  auto one = pages(1);
  one[0].runs = {run(0, 20, 100, u"Body"_qs), run(0, 20, 390, u"1. To assess"_qs)};
  EXPECT_EQ(pageNumbersOf(one), QStringList{});
  one[0].runs = {run(0, 20, 100, u"Body"_qs), run(0, 20, 390, u"Page 1 of 1"_qs)};
  EXPECT_EQ(pageNumbersOf(one), (QStringList{u"1"_qs, u"1"_qs}));
}

TEST(RunningLines, OnePageKeepsAllButOrdersZones) {
  auto one = pages(1);
  // Written foot first and right before left. "left" ends at 20 + 20 = 40 and "right" starts at 50
  // on the same baseline, so they form one line with a space between.
  one[0].runs = {run(0, 20, 390, u"foot"_qs), run(0, 20, 100, u"body"_qs),
                 run(0, 50, 20, u"right"_qs), run(0, 20, 20, u"left"_qs)};
  EXPECT_EQ(textOf(one), u"left right\nbody\nfoot\n"_qs);
}

TEST(RunningLines, ColumnsReachingIntoTheZonesStayInColumnOrder) {
  // Two columns of a 400-point page whose first lines lie in the top 14 % and last lines in the
  // bottom 14 %, left column first; a real header and footer apart from them. The columns'
  // lines fill them, as a text column's do.
  const auto line = [](const char *name) { return QStringLiteral("%1 words of this column..").arg(QLatin1String(name)); };
  auto one = pages(1);
  // Each column line has 25 characters, so the left column runs from 20 to 145 and the right one
  // from 165 to 290, with a gutter of 20 points. On a page 400 high the zones end at 56 and begin
  // at 344: a1, a2, b1 and b2 lie in the upper one, a5 and b5 in the lower. Taking whole zones
  // first would put b1 ahead of a3.
  one[0].runs = {
      run(0, 20, 12, u"head"_qs),  run(0, 20, 40, line("a1")),  run(0, 20, 52, line("a2")),
      run(0, 20, 66, line("a3")),  run(0, 20, 340, line("a4")), run(0, 20, 352, line("a5")),
      run(0, 165, 40, line("b1")), run(0, 165, 52, line("b2")), run(0, 165, 66, line("b3")),
      run(0, 165, 340, line("b4")), run(0, 165, 352, line("b5")), run(0, 20, 395, u"foot"_qs)};
  QString want = u"head\n"_qs;
  for (const char *name : {"a1", "a2", "a3", "a4", "a5", "b1", "b2", "b3", "b4", "b5"}) {
    want += line(name) + u'\n';
  }
  EXPECT_EQ(textOf(one), want + u"foot\n"_qs);
}

TEST(LinearText, SeparatorsFromGapsBaselinesAndLineEnds) {
  struct Case {
    std::vector<RawRun> runs;
    QString text;
  };
  // The flag ends the line although the next run has the same baseline; without it the gap of 10
  // points would give a space.
  RawRun eol = run(0, 10, 100, u"ab"_qs);
  eol.hasEOL = true;
  // "ab" at 10 ends at 20, so the x of the next run gives the gap. A 6-point run raised by 4 stays
  // on the line; a 10-point run raised by 6 is a line of its own and comes first. A run that
  // brings its own leading space gets no separator before it, even on the next line. A page
  // without runs still gives one newline.
  const Case cases[] = {
      {{run(0, 10, 100, u"ab"_qs), run(0, 21, 100, u"cd"_qs)}, u"abcd\n"_qs},  // gap 1 ≤ 1.2
      {{run(0, 10, 100, u"ab"_qs), run(0, 22, 100, u"cd"_qs)}, u"ab cd\n"_qs}, // gap 2
      {{run(0, 10, 100, u"ab"_qs), run(0, 20, 96, u"2"_qs, 6)}, u"ab2\n"_qs},  // superscript
      {{run(0, 10, 100, u"ab"_qs), run(0, 20, 94, u"2"_qs)}, u"2\nab\n"_qs}, // a line above
      {{eol, run(0, 30, 100, u"cd"_qs)}, u"ab\ncd\n"_qs},
      {{run(0, 10, 100, u"ab"_qs), run(0, 10, 120, u" cd"_qs)}, u"ab cd\n"_qs},
      {{}, u"\n"_qs},
  };
  for (const Case &c : cases) {
    auto p = pages(1);
    p[0].runs = c.runs;
    EXPECT_EQ(linearText(p).text, c.text);
  }
  // Across a page break the newline is put in even though the next run starts with a space, unlike
  // between two lines of one page.
  auto two = pages(2);
  two[0].runs = {run(0, 10, 100, u"ab"_qs)};
  two[1].runs = {run(1, 10, 100, u" cd"_qs)};
  EXPECT_EQ(linearText(two).text, u"ab\n cd\n"_qs);
}

TEST(ReadingOrder, TheGeometryDecidesWhateverOrderTheFileWroteIn) {
  struct Case {
    const char *what;
    std::vector<RawRun> runs; // in content order
    QString text;
  };
  // Table and columns look alike in coordinates. Cells 10 points wide and 60 apart read across as
  // rows, while a line of 34 characters, filling 20 to 190 beside a column at 220, reads down.
  // Baselines of 100 and 103 in neighbouring columns do not mix their lines. The floating box
  // starts at 220 but the body lines reach 20 + 42 * 5 = 230, so no gutter parts them and the
  // higher box comes first.
  const Case cases[] = {
      {"a label written after its item",
       {run(0, 50, 100, u"Environmental"_qs), run(0, 20, 100, u"20."_qs)},
       u"20. Environmental\n"_qs},
      {"hanging labels of a reference list, each with its item",
       {run(0, 60, 100, u"First work"_qs), run(0, 60, 112, u"goes on"_qs), run(0, 20, 100, u"[1]"_qs),
        run(0, 60, 124, u"Second work"_qs), run(0, 20, 124, u"[2]"_qs)},
       u"[1] First work\ngoes on\n[2] Second work\n"_qs},
      {"two columns, lines written across them, at heights a little apart",
       {run(0, 20, 100, u"a1"_qs), run(0, 160, 103, u"b1"_qs), run(0, 20, 112, u"a2"_qs),
        run(0, 160, 115, u"b2"_qs), run(0, 20, 124, u"a3"_qs)},
       u"a1\na2\na3\nb1\nb2\n"_qs},
      {"a title across both columns, then the columns, then text across both",
       {run(0, 20, 150, u"left two"_qs), run(0, 20, 80, u"The title that spans the page wide"_qs),
        run(0, 160, 138, u"right one"_qs), run(0, 20, 138, u"left one"_qs),
        run(0, 160, 150, u"right two"_qs), run(0, 20, 200, u"After the columns across the page"_qs)},
       u"The title that spans the page wide\nleft one\nleft two\nright one\nright two\n"
       u"After the columns across the page\n"_qs},
      {"a box floating at the top right, written among the body's lines",
       {run(0, 20, 150, u"Body line one, which runs on under the box"_qs), run(0, 220, 60, u"Sender"_qs),
        run(0, 220, 72, u"Road 12"_qs), run(0, 20, 162, u"Body line two, which runs on under the box"_qs)},
       u"Sender\nRoad 12\nBody line one, which runs on under the box\n"
       u"Body line two, which runs on under the box\n"_qs},
      {"a 3x3 table of one-line cells, written column by column, reads row by row",
       {run(0, 20, 100, u"a1"_qs), run(0, 20, 114, u"a2"_qs), run(0, 20, 128, u"a3"_qs),
        run(0, 80, 100, u"b1"_qs), run(0, 80, 114, u"b2"_qs), run(0, 80, 128, u"b3"_qs),
        run(0, 140, 100, u"c1"_qs), run(0, 140, 114, u"c2"_qs), run(0, 140, 128, u"c3"_qs)},
       u"a1 b1 c1\na2 b2 c2\na3 b3 c3\n"_qs},
      {"a table whose last cell in a row runs on to a second line",
       {run(0, 20, 100, u"Name"_qs), run(0, 80, 100, u"Role"_qs), run(0, 140, 100, u"Notes on"_qs),
        run(0, 140, 112, u"two lines"_qs), run(0, 20, 128, u"Ada"_qs), run(0, 80, 128, u"Chair"_qs),
        run(0, 140, 128, u"none"_qs)},
       u"Name Role Notes on\ntwo lines\nAda Chair none\n"_qs},
      {"two table rows of three cells far apart, the first cell's column running between",
       {run(0, 20, 100, u"topic"_qs), run(0, 20, 112, u"discussion"_qs),
        run(0, 20, 160, u"to-do"_qs), run(0, 100, 100, u"who"_qs), run(0, 100, 160, u"party"_qs),
        run(0, 160, 100, u"when"_qs), run(0, 160, 160, u"deadline"_qs)},
       u"topic who when\ndiscussion\nto-do party deadline\n"_qs},
      {"a text column of full lines beside another is still read down",
       {run(0, 20, 100, u"Left column text that runs on wide"_qs),
        run(0, 220, 100, u"Right column text that runs on wide"_qs),
        run(0, 20, 112, u"Left column goes on across its width"_qs),
        run(0, 220, 112, u"Right column goes on across its width"_qs),
        run(0, 20, 124, u"Left column ends with a full line"_qs),
        run(0, 220, 124, u"Right column ends with a full line"_qs)},
       u"Left column text that runs on wide\nLeft column goes on across its width\n"
       u"Left column ends with a full line\nRight column text that runs on wide\n"
       u"Right column goes on across its width\nRight column ends with a full line\n"_qs},
  };
  for (const Case &c : cases) {
    auto p = pages(1);
    p[0].runs = c.runs;
    EXPECT_EQ(linearText(p).text, c.text) << c.what;
  }
}

TEST(LinearText, MapsEveryCodeUnitToItsRun) {
  auto p = pages(1);
  p[0].runs = {run(0, 10, 100, u"ab"_qs), run(0, 30, 100, u"c"_qs)};
  const LinearText lt = linearText(p);
  EXPECT_EQ(lt.text, u"ab c\n"_qs);
  // The space and the newline come from linearText and not from a run, so both maps hold -1 there.
  // Elsewhere cItem is the index of the run and cIdx the character within it: "c" is character 0
  // of run 1.
  EXPECT_EQ(lt.cItem, (std::vector<int32_t>{0, 0, -1, 1, -1}));
  EXPECT_EQ(lt.cIdx, (std::vector<int32_t>{0, 1, -1, 0, -1}));
  ASSERT_EQ(lt.items.size(), 2u);
  EXPECT_EQ(lt.items[1].xs, (std::vector<float>{30, 35}));
}

// The rectangle is given by its corners: left, top, right, bottom. An annotation keeps its name,
// such as Stamp, as subtype, since its kind says no more than Annotation.
VisualItem visual(const char16_t *kind, Rect r, const char16_t *field = u"") {
  VisualItem v;
  v.kind = visualKindFromName(QString::fromUtf16(kind));
  v.subtype = v.kind == VisualKind::Annotation ? QString::fromUtf16(kind) : QString();
  v.r = r;
  v.field = QString::fromUtf16(field);
  return v;
}

TEST(PdfVisuals, RepeatedPicturesDropAndSignaturesFindTheirBoxes) {
  // Left edges of 10.2 and 9.8 count as the same place, so the second picture goes although its
  // digest differs. A left edge of 11 is another place and a stamp is no picture, so both stay.
  std::vector<VisualItem> vis = {
      visual(u"img", {10.2, 10, 50, 50}), visual(u"img", {9.8, 10, 50, 50}),
      visual(u"Stamp", {10, 10, 50, 50}), visual(u"img", {11, 10, 50, 50})};
  std::vector<quint64> digests = {1, 2, 3, 4};
  dropRepeatedPictures(vis, digests);
  ASSERT_EQ(vis.size(), 3u);
  EXPECT_EQ(vis[1].subtype, u"Stamp"_qs);
  // Digests run parallel to the items, so the dropped picture takes its digest 2 along; otherwise
  // the later ones would belong to the wrong items.
  EXPECT_EQ(digests, (std::vector<quint64>{1, 3, 4}));

  auto sig = [](const char16_t *name, const char16_t *field) {
    PdfSignature s;
    s.name = QString::fromUtf16(name);
    s.field = QString::fromUtf16(field);
    return s;
  };
  std::vector<VisualItem> boxes = {visual(u"sig", {}, u"B"), visual(u"sig", {}, u"X"),
                                   visual(u"sig", {}, u"A"), visual(u"sig", {}, u"Y")};
  // Signatures that name a field go to the box of that field, whatever the order: first to A,
  // second to B. The one without a field takes the first box still free, X, and Y is left with
  // none.
  attachSignatures(boxes, {sig(u"first", u"A"), sig(u"second", u"B"), sig(u"third", u"")});
  EXPECT_EQ(boxes[0].sig->name, u"second"_qs);
  EXPECT_EQ(boxes[1].sig->name, u"third"_qs);
  EXPECT_EQ(boxes[2].sig->name, u"first"_qs);
  EXPECT_FALSE(boxes[3].sig);
}

TEST(PdfVisuals, OnePageKeepsItsRepeatedPictures) {
  for (const int pageCount : {1, 2}) {
    std::vector<VisualItem> vis = {visual(u"img", {10, 10, 50, 50}),
                                   visual(u"img", {10, 10, 50, 50})};
    // With one page both pictures lie on page 0 and are kept. With two, the second lies at the
    // same place on page 1 and counts as a repetition.
    vis[1].page = pageCount - 1;
    const DocumentModel m = buildPdfModel({pages(pageCount), vis, {}, {}}, {}, std::nullopt);
    EXPECT_EQ(m.vis.size(), pageCount == 1 ? 2u : 1u) << pageCount << " pages";
  }
}

} // namespace
} // namespace tessaro
