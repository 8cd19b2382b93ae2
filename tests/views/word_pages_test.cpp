// Marks, saved page breaks, pagination, headers, footers and floating pictures of Word pages.
#include "painted_page.h"
#include "support/png_bytes.h"
#include "word_fixture.h"

#include "views/word_lines.h"

#include "views/page_painter.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <future>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Builds small Word packages from strings of WordprocessingML, lays them out and checks where
// text, marks, notes and pictures land on the pages. Helpers write the markup, drawOne or drawPair
// turns it into two models, their comparison and two rendered sides, and a test then finds a
// character by its offset in the model's text and checks its page and rectangle. Sizes are in px:
// 15 twips or 9525 EMU make one, so this margin is 1440 twips. Much of the pagination arithmetic
// counts in lines of 1396 twips, ten of which fill an A4 page. Each test builds its own documents
// and shares nothing but constants.
constexpr double MARGIN = 96;
constexpr double TEXT_H = 1122.53 - 2 * MARGIN; // A4 less its margins, px

// The changed words run across the paragraph break, so one hunk needs a rectangle in each
// paragraph. Both carry the same hunk number, and each holds the offsets of its own part of the
// new text: "TWO THREE" in the first paragraph and "FOUR" in the second.
TEST(WordMarks, AChangeOverTwoParagraphsIsTwoMarksOfOneHunk) {
  const auto d = drawPair(para(run("one two three")) + para(run("four five")),
                          para(run("one TWO THREE")) + para(run("FOUR five")));
  const auto marks = marksOf(d->right, MarkKind::Mark);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].box.h, marks[1].box.h);
  EXPECT_LT(marks[0].box.rect.bottom(), marks[1].box.rect.top() + 1);
  EXPECT_EQ(d->b.m.text.mid(marks[0].box.s, marks[0].box.e - marks[0].box.s), u"TWO THREE");
  EXPECT_EQ(d->b.m.text.mid(marks[1].box.s, marks[1].box.e - marks[1].box.s), u"FOUR");
  // A mark reaches 1 px beyond its text on each side.
  const auto two = wordCharBox(d->right, 4);
  ASSERT_TRUE(two);
  EXPECT_NEAR(marks[0].box.rect.left(), two->rect.left() - 1, 0.01);
}

// A removal leaves no text on the new side, only a place. When that place lies strictly inside an
// added range, the range's mark must stop there and start again, or the caret would be buried
// under it.
TEST(WordMarks, ACaretInsideARangeCutsItsMark) {
  const auto d = drawOne(para(run("alpha beta gamma")));
  ComparisonResult r;
  // The comparison is written by hand to get this overlap: hunk 0 adds the new side's range 0 to
  // 3, and hunk 1 removes something whose place on the new side is the empty range 2 to 2, inside
  // the first.
  r.hunks.push_back({0, 0, 0, 0, 3, HunkType::Add, {}, {}, {}});
  r.hunks.push_back({1, 0, 1, 2, 2, HunkType::Del, {}, {}, {}});
  // The side is rendered again with the hand-made result, because the one drawOne made compares
  // the document with itself.
  const RenderedSide side = renderWordSide(d->a.m, d->b.m, 1, r, false);
  const auto marks = marksOf(side, MarkKind::Mark);
  const auto carets = marksOf(side, MarkKind::Caret);
  ASSERT_EQ(marks.size(), 2u);
  ASSERT_EQ(carets.size(), 1u);
  // The caret takes the class of the text it stands for, which is on the old side, not that of the
  // side it is drawn on.
  EXPECT_EQ(carets[0].box.cls, MarkClass::Old);
  // A mark is 1 px wider than its text at each end. Taking that off the first mark's right edge
  // and the second one's left edge gives the point where the text was cut, and the caret's centre
  // must be there for both.
  EXPECT_NEAR(carets[0].box.rect.center().x(), marks[0].box.rect.right() - 1, 0.5);
  EXPECT_NEAR(marks[1].box.rect.left() + 1, carets[0].box.rect.center().x(), 0.5);
}

// The place where "beta" was removed is both the end of "alpha" and the start of the numbered
// paragraph after it. The caret must choose the first, or a removal would seem to belong to the
// list item.
TEST(WordMarks, CaretsAfterAParagraphsLastWordStandAtItsEnd) {
  DocxParts a, b;
  a.numbering = b.numbering =
      QStringLiteral(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>)"
                     R"(<w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:pPr>)"
                     R"(<w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>)"
                     R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
  const QString numbered =
      para(run("gamma"), R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)");
  // Each removal is at a paragraph's end: "beta" before the list item, and "omega" at the end of
  // the body, where no later paragraph could take the caret.
  a.body = para(run("alpha beta")) + numbered + para(run("delta omega"));
  b.body = para(run("alpha")) + numbered + para(run("delta"));
  const auto d = drawPair(a, b);
  const auto carets = marksOf(d->right, MarkKind::Caret);
  ASSERT_EQ(carets.size(), 2u);
  // Offset 4 is the final letter of "alpha", so its right edge is the end of the paragraph's text.
  const auto alpha = wordCharBox(d->right, 4);
  ASSERT_TRUE(alpha);
  EXPECT_NEAR(carets[0].box.rect.center().x(), alpha->rect.right(), 0.5) << "after its last word";
  // The horizontal check alone could pass by chance on another line; 6 px is little enough to tie
  // the caret to the line of "alpha".
  EXPECT_NEAR(carets[0].box.rect.center().y(), alpha->rect.center().y(), 6);
  // Removed at the very end: at the end of the last block of the body.
  const auto delta = wordCharBox(d->right, static_cast<int>(d->b.m.text.indexOf(u"delta")) + 4);
  ASSERT_TRUE(delta);
  EXPECT_NEAR(carets[1].box.rect.center().x(), delta->rect.right(), 0.5);
}

QString imageRel(const char *id, const char *target) {
  return QStringLiteral(
             R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="%2"/>)")
      .arg(QLatin1String(id), QLatin1String(target));
}

QByteArray png(QColor colour) { return testing::pngBytes({8, 8}, colour); }

// The extent is in EMU, 9525 to a px and 12700 to a point: 952500 gives 100 px, or 75 pt. The
// picture is bound to its data by the relationship id, so the package must declare `rid` in its
// document relationships.
QString inlinePicture(const char *rid, long long cx, long long cy) {
  return QStringLiteral(
             R"(<w:r><w:drawing><wp:inline><wp:extent cx="%2" cy="%3"/><wp:docPr id="1" name="p"/>)"
             R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed="%1"/></pic:blipFill></pic:pic>)"
             R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)")
      .arg(QLatin1String(rid))
      .arg(cx)
      .arg(cy);
}

// `h` and `v` are whole positionH and positionV elements, put in as they are. The relationship id
// is always "rP", so a caller must declare that id in docRels. Both strings go in through one arg
// call, which keeps a percent sign in the first from being taken for a placeholder of the second.
QString floatingPicture(const QString &h, const QString &v, long long cx, long long cy) {
  return QStringLiteral(
             R"(<w:r><w:drawing><wp:anchor behindDoc="0">%1%2<wp:extent cx="%3" cy="%4"/>)"
             R"(<wp:docPr id="2" name="f"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>)"
             R"(<a:blip r:embed="rP"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>)"
             R"(</wp:anchor></w:drawing></w:r>)")
      .arg(h, v)
      .arg(cx)
      .arg(cy);
}

// Each call paints the whole page to read one pixel, so it suits a few samples rather than a scan.
// The point is in page px and is rounded to the nearest whole pixel.
QColor pixel(const PagePlan &page, QPointF at) { return painted(page).pixelColor(at.toPoint()); }

TEST(WordPictures, AddedPictureOutlinedWithACaretOnTheOtherSide) {
  DocxParts a, b;
  a.docRels = b.docRels = imageRel("rP", "media/p.png");
  a.extra = b.extra = {{QStringLiteral("word/media/p.png"), png(Qt::blue)}};
  a.body = para(run("before after"));
  b.body = para(run("before ") + inlinePicture("rP", 952500, 952500) + run("after"));
  const auto d = drawPair(a, b);
  const auto pics = marksOf(d->right, MarkKind::Picture);
  ASSERT_EQ(pics.size(), 1u);
  // The label is the text shown to the user, in the interface's Italian, so a change of wording
  // there must be made here too.
  EXPECT_EQ(pics[0].box.label, QStringLiteral("Aggiunta"));
  EXPECT_EQ(pics[0].box.cls, MarkClass::New);
  EXPECT_NEAR(pics[0].box.rect.width(), 100, 0.01); // 75 pt
  const auto carets = marksOf(d->left, MarkKind::Caret);
  ASSERT_EQ(carets.size(), 1u);
  // The left side has nothing to outline, so a caret marks the place, in the colour class of the
  // side that has the picture.
  EXPECT_EQ(carets[0].box.cls, MarkClass::New);
  // Drawn from its data, standing on its line's baseline: the text's descent lies under it.
  const auto after = wordCharBox(d->right, static_cast<int>(d->b.m.text.indexOf(u"after")));
  ASSERT_TRUE(after);
  // These two limits hold the picture's bottom edge between the middle of the neighbouring text
  // and just above that text's bottom, which is where the baseline lies.
  EXPECT_GT(pics[0].box.rect.bottom(), after->rect.center().y());
  EXPECT_LT(pics[0].box.rect.bottom(), after->rect.bottom() - 1);
  // The sample is 30 px right and down of the centre, still within the 100 px square, whose edges
  // are 50 px away. Mostly blue with little red shows that the picture's own data was painted and
  // not a placeholder.
  const QColor c = pixel(d->right.pages[0], pics[0].box.rect.center() + QPointF(30, 30));
  EXPECT_LT(c.red(), 40);
  EXPECT_GT(c.blue(), 200);
  // hunkPage counts pages from 1, unlike the page of a character box, which counts from 0.
  EXPECT_EQ(d->right.hunkPage.at(pics[0].box.h), 1);
}

// Layout must not depend on the data being readable: the box gets the size the markup declares, so
// the text around it stands where it would with a good picture. A declared size larger than the
// paper is cut down to the page.
TEST(WordPictures, UndecodableAndHugePicturesKeepABoxOfTheirSize) {
  DocxParts parts;
  parts.docRels = imageRel("rP", "media/p.png") + imageRel("rB", "media/big.png");
  parts.extra = {{QStringLiteral("word/media/p.png"), QByteArray("not a picture")},
                 {QStringLiteral("word/media/big.png"), png(Qt::red)}};
  // The first picture is 100 by 50 pt. The second declares nine million million EMU a side, nearly
  // a thousand million px, which must be brought down to the page before it can take part in
  // pagination.
  parts.body = para(inlinePicture("rP", 1270000, 635000)) +
               para(inlinePicture("rB", 9'000'000'000'000LL, 9'000'000'000'000LL));
  const auto d = drawOne(parts);
  const auto body = bodyOf(d->left.pages[0], d->left);
  ASSERT_FALSE(body.empty());
  const WordPicture &missing = body[0]->box->pictures.at(0);
  EXPECT_NEAR(missing.rect.width(), 100 * PX, 0.01);
  // A picture's rectangle is relative to the box that holds it, so the box's place on the page is
  // added first. The centre may fall on either of the placeholder's two stripe colours, and both
  // are accepted.
  const QColor stripe = pixel(d->left.pages[0], body[0]->at + missing.rect.center());
  EXPECT_TRUE(stripe == QColor(0xee, 0xf0, 0xf4) || stripe == QColor(0xe2, 0xe6, 0xec))
      << stripe.name().toStdString();
  // The count proves that the size checks ran for both pictures; without it, a layout that dropped
  // the huge one would pass the loop.
  size_t pictures = 0;
  for (const PagePlan &page : d->left.pages) {
    for (const PlacedBox *b : bodyOf(page, d->left)) {
      for (const WordPicture &p : b->box->pictures) {
        ++pictures;
        EXPECT_LE(p.rect.width(), page.size.width() + 0.01);
        EXPECT_LE(p.rect.height(), page.size.height() + 0.01);
      }
    }
  }
  EXPECT_EQ(pictures, 2u);
}

// Headers of pictures declaring far more pixels than any real picture has, each followed by
// bytes that would take long to decode: they are never decoded, a placeholder stands in and the
// comparison says so.
QByteArray bombHeader(const char *format) {
  // PNG stores its sizes with the high byte first, the other way round from the GIF, BMP and WebP
  // headers, so it needs a writer of its own.
  const auto be32 = [](uint32_t v) {
    const char b[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
  };
  // Writes the `n` low bytes of `v`, low byte first. The width differs by format: two bytes for
  // GIF, four for BMP and three for WebP. For example, 40'000 in four bytes is 40 9C 00 00.
  const auto le = [](uint32_t v, int n) {
    QByteArray out;
    for (int k = 0; k < n; ++k) {
      out += char(v >> (8 * k));
    }
    return out;
  };
  // Wrapping the name makes the comparisons below compare characters; two plain char pointers
  // would compare addresses.
  const QByteArray f(format);
  if (f == "png") {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end: 8 bytes of signature, 4 of chunk length and 4 of chunk name make 16. The sizes that
    // follow declare 900 million pixels.
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(30'000) + be32(30'000) +
           QByteArray("\x01\0\0\0\0", 5);
  }
  if (f == "gif") {
    // 65'535 is the largest size the two-byte fields of a GIF can hold.
    return "GIF89a" + le(65'535, 2) + le(65'535, 2);
  }
  if (f == "bmp") {
    // The 16 zero bytes after "BM" put the width at byte 18 and the height at byte 22, where a
    // bitmap keeps them. A negative height is legal and means rows stored from the top down, so a
    // size check has to use its absolute value; a plain comparison with a limit would let it
    // through.
    return "BM" + QByteArray(16, '\0') + le(40'000, 4) + le(uint32_t(-40'000), 4);
  }
  if (f == "jpeg") {
    return QByteArray("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x11\x08", 13) + le(0xEA60, 2) +
           le(0xEA60, 2);
  }
  // The extended WebP header stores each side less one, in three bytes, so 29'999 declares 30'000
  // px.
  return "RIFF" + le(100, 4) + "WEBPVP8X" + le(10, 4) + QByteArray(4, '\0') + le(29'999, 3) +
         le(29'999, 3);
}

TEST(WordPictures, PicturesDeclaringTooManyPixelsAreNeverDecoded) {
  for (const char *format : {"png", "gif", "bmp", "jpeg", "webp"}) {
    DocxParts parts;
    const QByteArray name = QByteArray("media/bomb.") + format;
    parts.docRels = imageRel("rB", name.constData());
    // The zero bytes after the header give each file a body, so it is the declared size and not a
    // file that ends early that must stop the decoding.
    parts.extra = {{QStringLiteral("word/") + QLatin1String(name),
                    bombHeader(format) + QByteArray(100'000, '\0')}};
    // The same file is shown twice, and the count and the note are both 2: uses are counted, not
    // files.
    parts.body = para(run("uno") + inlinePicture("rB", 952500, 952500)) +
                 para(run("due") + inlinePicture("rB", 952500, 952500));
    const auto d = drawOne(parts);
    EXPECT_EQ(d->a.word().hugePictures, 2) << format;
    const auto body = bodyOf(d->left.pages[0], d->left);
    ASSERT_FALSE(body.empty());
    const WordPicture &pic = body[0]->box->pictures.at(0);
    // Either form of "no data" will do: no image object at all, or one without a source.
    EXPECT_FALSE(pic.img && pic.img->src) << format;
    // The placeholder's blue-grey stripes, not paper.
    const QColor stripe = pixel(d->left.pages[0], body[0]->at + pic.rect.center());
    EXPECT_TRUE(stripe != QColor(Qt::white) && stripe.blue() > stripe.red())
        << format << " " << stripe.name().toStdString();
    ASSERT_EQ(d->r.notes.size(), 2u) << format; // one for each side, in its colour
    EXPECT_EQ(d->r.notes[0].text,
              "Immagini troppo grandi da mostrare, al loro posto c'è un riquadro vuoto: 2.");
  }
}

// Tables nested past the layout's limit lose their grid, never their text.
TEST(WordTables, TablesNestedPastTheLimitKeepTheirTextAsParagraphs) {
  // The nesting is built from the inside out. The loop runs from 40 down to 1, and each step wraps
  // what it has so far in one more table, so "livello1" ends up outermost and "profondo"
  // innermost.
  QString inner = para(run("profondo"));
  for (int level = 40; level >= 1; --level) {
    // The empty paragraph after each table is there because a cell's last block has to be a
    // paragraph, and each of these tables but the outermost ends up in a cell.
    inner = QStringLiteral("<w:tbl><w:tr><w:tc>%1%2</w:tc></w:tr></w:tbl>")
                .arg(para(run(QStringLiteral("livello%1").arg(level))), inner) +
            para({});
  }
  const auto d = drawOne(para(run("inizio")) + inner);
  for (const char *word : {"livello1", "livello32", "livello33", "livello40", "profondo"}) {
    // The line break in the search ties it to a whole paragraph, so "livello1" cannot match
    // "livello10" or "livello19". It also relies on each paragraph's text being followed by a line
    // break in the model.
    const int at = static_cast<int>(d->a.m.text.indexOf(QString::fromLatin1(word) + u'\n'));
    ASSERT_GE(at, 0) << word;
    EXPECT_TRUE(wordCharBox(d->left, at)) << word << " is drawn";
  }
  EXPECT_TRUE(d->a.word().deepTables);
  ASSERT_FALSE(d->r.notes.empty());
  EXPECT_EQ(d->r.notes[0].text, "Le tabelle annidate troppo in profondità sono mostrate come "
                                "paragrafi semplici: il testo c'è tutto.");
}

TEST(WordPictures, FloatingPicturesStandWhereTheirAnchorSays) {
  struct Case {
    QString h, v;
    QPointF at; // px
  };
  const double pw = 11906 / 15.0, ph = 16838 / 15.0, side = 100; // a 75 pt square
  // In the first case 914400 EMU are 96 px from the margin and 1828800 are 192 px from the top of
  // the page. In the second the square is centred in the column, which has the page's own centre
  // because both margins are equal, and its top is 100 px above the page's lower edge, at 1022.53.
  const Case cases[] = {
      {R"(<wp:positionH relativeFrom="margin"><wp:posOffset>914400</wp:posOffset></wp:positionH>)",
       R"(<wp:positionV relativeFrom="page"><wp:posOffset>1828800</wp:posOffset></wp:positionV>)",
       {MARGIN + 96, 192}},
      {R"(<wp:positionH relativeFrom="column"><wp:align>center</wp:align></wp:positionH>)",
       R"(<wp:positionV relativeFrom="page"><wp:align>bottom</wp:align></wp:positionV>)",
       {pw / 2 - side / 2, ph - side}},
  };
  for (const Case &c : cases) {
    DocxParts parts;
    parts.docRels = imageRel("rP", "media/p.png");
    parts.extra = {{QStringLiteral("word/media/p.png"), png(Qt::blue)}};
    parts.body = para(run("text") + floatingPicture(c.h, c.v, 952500, 952500));
    const auto d = drawOne(parts);
    // Floating pictures are kept in a list of the page rather than in a paragraph's box, and their
    // rectangles are already in page coordinates, so no box position is added.
    const WordPageContent &page = *d->left.pages[0].word;
    ASSERT_EQ(page.floating.size(), 1u);
    EXPECT_NEAR(page.floating[0].rect.left(), c.at.x(), 0.01);
    EXPECT_NEAR(page.floating[0].rect.top(), c.at.y(), 0.01);
  }
}

// `n` paragraphs of one line exactly a tenth of the text area high.
QString tenths(int n, const QString &first = {}) {
  QString body;
  for (int i = 0; i < n; ++i) {
    // A line of 1396 twips is the nearest whole number to a tenth of the text area: 16838 less two
    // margins of 1440 leaves 13958, while ten lines come to 13960. The tests that put ten on a
    // page therefore need the layout to forgive an excess of 2 twips, about 0.13 px.
    body += i == 0 && !first.isEmpty() ? first : exactLine(QStringLiteral("line %1").arg(i), 1396);
  }
  return body;
}

// The page (from 0) of the live copy of the first character of `needle` on the left side.
int pageOf(const Drawn &d, const QString &needle) {
  // The first match counts, so a needle that begins a longer one works when it comes earlier in
  // the text, as "Ln1" does before "Ln10". A missing needle is reported here without ending the
  // test, because the ASSERT macros cannot be used in a function that returns a value.
  const qsizetype at = d.a.m.text.indexOf(needle);
  EXPECT_GE(at, 0) << needle.toStdString();
  const auto box = wordCharBox(d.left, static_cast<int>(at));
  // Text that is in the model but not drawn gives -1, which no page index can equal.
  return box ? box->page : -1;
}

// The limit is just above the 1122.53 px of A4. A page that was stretched to hold content that did
// not fit would go past it, while a landscape page, being lower, passes as well.
void expectPaperSized(const RenderedSide &side) {
  for (const PagePlan &p : side.pages) {
    EXPECT_LT(p.size.height(), 1123) << "page " << p.number;
  }
}

// A paragraph of `n` lines, "Ln0", "Ln1", …, each exactly a tenth of the text area high.
QString lines(int n, const QString &pPr = {}) {
  QString content;
  for (int i = 0; i < n; ++i) {
    // The break comes before each line but the first, so `n` lines have n - 1 breaks and no empty
    // line follows the last.
    content += (i > 0 ? QStringLiteral("<w:r><w:br/></w:r>") : QString()) +
               run(QStringLiteral("Ln%1").arg(i));
  }
  // The caller's properties come first and the spacing after them, and zero space before and after
  // keeps the height at exactly `n` tenths of the page.
  return para(content,
              pPr + R"(<w:spacing w:before="0" w:after="0" w:line="1396" w:lineRule="exact"/>)");
}

TEST(WordPagination, PagesHoldWhatFitsAndNeverGrow) {
  const QString saved =
      para(QStringLiteral("<w:r><w:lastRenderedPageBreak/><w:t>line 0</w:t></w:r>"),
           R"(<w:spacing w:before="0" w:after="0" w:line="1396" w:lineRule="exact"/>)");
  struct Case {
    int blocks;
    bool savedBreak; // a break the saving program recorded, never one of its own
    size_t pages;
  };
  // Ten lines fill a page, so 25 make pages of 10, 10 and 5. In the last case the first paragraph
  // carries a recorded break, which must be ignored: 14 lines still give pages of 10 and 4.
  const Case cases[] = {{10, false, 1}, {11, false, 2}, {25, false, 3}, {14, true, 2}};
  for (const Case &c : cases) {
    const auto d = drawOne(tenths(c.blocks, c.savedBreak ? saved : QString()));
    ASSERT_EQ(d->left.pages.size(), c.pages) << c.blocks << " blocks";
    EXPECT_EQ(bodyOf(d->left.pages[0], d->left).size(), std::min(c.blocks, 10));
    for (size_t i = 0; i < d->left.pages.size(); ++i) {
      EXPECT_EQ(d->left.pages[i].number, static_cast<int>(i) + 1);
    }
    expectPaperSized(d->left);
    EXPECT_FALSE(d->left.capped);
  }
}

TEST(WordPagination, ParagraphsSplitBetweenLinesWithoutWidowsOrOrphans) {
  struct Case {
    int before; // lines of the page filled before the paragraph
    int lines;
    QString pPr;
    int firstOnNext; // the paragraph's first line on the next page; -1 when all fit
  };
  // A page holds ten lines, so `before` leaves 10 - before for the paragraph, and at least two of
  // its lines must stay together on each side of a cut. With 6 before, four would fit, but the
  // fifth would then stand alone, so three stay and two go on.
  const Case cases[] = {
      {7, 5, {}, 3},                                  // three fit, two go on
      {6, 5, {}, 3},                                  // four would fit, but one alone would follow
      {8, 3, {}, 0},                                  // two would leave one: all of it moves
      {9, 4, {}, 0},                                  // one alone at the foot: all of it moves
      {8, 3, R"(<w:widowControl w:val="0"/>)", 2},    // without control: as many as fit
      {7, 5, R"(<w:keepLines/>)", 0},                 // kept whole
      {5, 5, R"(<w:keepLines/>)", -1},                // fits
      {0, 25, R"(<w:keepLines/>)", 10},               // longer than a page: cut anyway
      {0, 25, {}, 10},
  };
  for (const Case &c : cases) {
    const auto d = drawOne(tenths(c.before) + lines(c.lines, c.pPr));
    for (int i = 0; i < c.lines; ++i) {
      const int expected = c.firstOnNext < 0 || i < c.firstOnNext ? 0 : 1 + (i - c.firstOnNext) / 10;
      EXPECT_EQ(pageOf(*d, QStringLiteral("Ln%1").arg(i)), expected)
          << c.before << " before, " << c.lines << " lines " << c.pPr.toStdString() << ", line "
          << i;
    }
    expectPaperSized(d->left);
  }
}

TEST(WordPagination, KeepWithNextAndPageBreakBefore) {
  const QString heading = exactLine(QStringLiteral("Heading"), 1396);
  const QString kept = para(run("Heading"), R"(<w:keepNext/><w:spacing w:before="0" w:after="0" )"
                                            R"(w:line="1396" w:lineRule="exact"/>)");
  struct Case {
    QString body;
    int headingPage;
  };
  // The first case is the control: without keepNext the heading takes the ninth line and stays,
  // while its two-line paragraph, which may not be cut, moves on alone. The kept heading needs
  // three free lines, itself and two of its paragraph, so it stays after seven lines and moves
  // after eight.
  const Case cases[] = {
      {tenths(8) + heading + lines(2), 0},
      {tenths(8) + kept + lines(2), 1}, // the heading goes with its paragraph's first two lines
      {tenths(8) + kept + lines(4), 1},
      {tenths(7) + kept + lines(4), 0}, // heading and two lines fit
      {tenths(2) + para(run("Heading"), "<w:pageBreakBefore/>"), 1},
  };
  for (const Case &c : cases) {
    const auto d = drawOne(c.body);
    EXPECT_EQ(pageOf(*d, QStringLiteral("Heading")), c.headingPage) << c.body.size();
  }
}

// A table of `rows` rows of one cell each; `cell` gives the row's content and `trPr` its props.
QString table(int rows, const std::function<QString(int)> &cell,
              const std::function<QString(int)> &trPr) {
  QString out = QStringLiteral("<w:tbl>");
  for (int r = 0; r < rows; ++r) {
    // Content and properties go in together through one arg call, so markup in the first that
    // looks like a placeholder is not replaced by the second.
    out += QStringLiteral("<w:tr><w:trPr>%1</w:trPr><w:tc>%2</w:tc></w:tr>").arg(trPr(r), cell(r));
  }
  return out + QStringLiteral("</w:tbl>");
}

TEST(WordPagination, TablesSplitBetweenRowsWithTheirHeaderRepeated) {
  // A row's line is 60 px high, so at most 15 rows fit in the 930.53 px of text area, and 40 rows
  // plus the repeated headers need three pages or more.
  const auto one = [](int r) { return exactLine(QStringLiteral("Row%1").arg(r), 900); };
  const auto header = [](int r) { return r == 0 ? QStringLiteral("<w:tblHeader/>") : QString(); };
  const auto d = drawOne(table(40, one, header));
  const RenderedSide &s = d->left;
  ASSERT_GE(s.pages.size(), 3u);
  expectPaperSized(s);
  int page = 0;
  for (int r = 0; r < 40; ++r) {
    const int p = pageOf(*d, QStringLiteral("Row%1").arg(r));
    // Row numbers may stay on a page or move forward, never back, and the last row must be on the
    // last page, so that no trailing page holds repeated headers alone.
    EXPECT_GE(p, page) << "row " << r;
    page = p;
  }
  EXPECT_EQ(page, static_cast<int>(s.pages.size()) - 1);
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const auto body = bodyOf(s.pages[i], s);
    ASSERT_FALSE(body.empty());
    // The repeated header is a copy for show. Only the one on the first page is live, which lets a
    // lookup by offset find a single place for the header's text.
    EXPECT_EQ(body.front()->live, i == 0) << "the header row's copies are quiet, page " << i;
    double bottom = 0;
    for (const PlacedBox *b : body) {
      bottom = std::max(bottom, b->at.y() + b->box->h);
    }
    EXPECT_LE(bottom, 1122.53 - MARGIN + 1) << "page " << i;
  }
}

TEST(WordPagination, RowsThatMayNotSplitMoveWholeAndTallRowsAreCut) {
  // Row 1 has three lines; the first row fills the page but for two of them.
  const auto cell = [](int r) { return r == 0 ? lines(8) : lines(3).replace("Ln", "Cell"); };
  struct Case {
    QString trPr;
    int firstOnNext; // the row's first line on the next page
  };
  // Eight lines leave room for two of the second row's three. A row that may split leaves its
  // first line behind, and one that may not moves whole. The middle line is not checked, so the
  // exact place of the cut stays open.
  for (const Case &c : {Case{{}, 1}, Case{QStringLiteral("<w:cantSplit/>"), 0}}) {
    const auto d = drawOne(table(2, cell, [&](int r) { return r == 1 ? c.trPr : QString(); }));
    EXPECT_EQ(pageOf(*d, QStringLiteral("Cell0")), c.firstOnNext == 0 ? 1 : 0) << c.trPr.size();
    EXPECT_EQ(pageOf(*d, QStringLiteral("Cell2")), 1);
  }
  // A row of 25 lines runs over three pages, whether or not it may split.
  for (const QString &trPr : {QString(), QStringLiteral("<w:cantSplit/>")}) {
    // 25 lines fill pages of 10, 10 and 5. A row higher than a page cannot be kept whole anywhere,
    // so cantSplit has to give way or the row would never be placed.
    const auto d = drawOne(table(1, [](int) { return lines(25); }, [&](int) { return trPr; }));
    EXPECT_EQ(d->left.pages.size(), 3u);
    expectPaperSized(d->left);
    EXPECT_EQ(pageOf(*d, QStringLiteral("Ln24")), 2);
  }
}

// A paragraph that ends a section of properties `sectPr` (children of w:sectPr).
QString sectionEnd(const QString &text, const QString &sectPr) {
  // Section properties inside a paragraph's own properties close the section with that paragraph,
  // and what follows belongs to the next. The last section has no such paragraph; its properties
  // stand at the end of the body.
  return QStringLiteral("<w:p><w:pPr><w:sectPr>%1</w:sectPr></w:pPr>%2</w:p>").arg(sectPr, run(text));
}

// Width and height are written already exchanged, as the format wants them; the orient attribute
// does not turn them. The height is 11906 / 15 = 793.73 px.
const QString LANDSCAPE = QStringLiteral(R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)");
const QString PORTRAIT = QStringLiteral(R"(<w:pgSz w:w="11906" w:h="16838"/>)");

TEST(WordSections, EachStartsAsItSaysOnItsOwnPaper) {
  struct Case {
    QString type;
    std::vector<double> heights; // of the pages
    int secondPage;              // where the second section's text stands
  };
  // The first section ends on page 1, so an even start needs no filler, while an odd start must
  // skip to page 3. The blank page 2 that this leaves is on the new section's paper, which is why
  // 793.73 appears twice.
  const Case cases[] = {
      {{}, {1122.53, 793.73}, 1},
      {R"(<w:type w:val="nextPage"/>)", {1122.53, 793.73}, 1},
      {R"(<w:type w:val="oddPage"/>)", {1122.53, 793.73, 793.73}, 2}, // a blank page between
      {R"(<w:type w:val="evenPage"/>)", {1122.53, 793.73}, 1},
      {R"(<w:type w:val="continuous"/>)", {1122.53}, 0}, // same paper: the same page
  };
  for (const Case &c : cases) {
    const bool same = c.heights.size() == 1;
    // The type is written in the second section's properties, because a section's type says how
    // that section itself begins, not how the next one does.
    const auto d = drawOne(sectionEnd(QStringLiteral("First"), PORTRAIT) + para(run("Second")) +
                           QStringLiteral("<w:sectPr>%1%2</w:sectPr>").arg(c.type, same ? PORTRAIT : LANDSCAPE));
    ASSERT_EQ(d->left.pages.size(), c.heights.size()) << c.type.toStdString();
    for (size_t i = 0; i < c.heights.size(); ++i) {
      EXPECT_NEAR(d->left.pages[i].size.height(), c.heights[i], 0.01) << c.type.toStdString();
    }
    EXPECT_EQ(pageOf(*d, QStringLiteral("Second")), c.secondPage) << c.type.toStdString();
  }
}

// The top of the live copy of the first character of `needle` on the left side.
double topOf(const Drawn &d, const QString &needle) {
  const auto box = wordCharBox(d.left, static_cast<int>(d.a.m.text.indexOf(needle)));
  // The value is measured from the top of the character's own page, so two tops can be compared
  // across pages as distances from the page top but say nothing of which page comes first.
  return box ? box->rect.top() : -1;
}

TEST(WordPagination, SpaceBeforeIsDroppedOnlyAtTheTopOfAPageThatAFullOneLeadsTo) {
  const QString spacing = QStringLiteral(
      R"(<w:spacing w:before="480" w:after="0" w:line="1396" w:lineRule="exact"/>)");
  const QString spaced = para(run("Heading"), spacing);
  struct Case {
    QString body;
    int page;
    double below; // px between the heading's top and the top of a page's first line
  };
  // 480 twips are 32 px. The space goes when the text simply ran over from a full page; it stays
  // on the document's first page, after a page break asked for by the paragraph and at the start
  // of a section, since there the author chose the new page.
  const Case cases[] = {
      {tenths(10) + spaced, 1, 0}, // the first page is full
      {spaced, 0, 32},             // the document's first page
      {tenths(2) + para(run("Heading"), "<w:pageBreakBefore/>" + spacing), 1, 32},
      // the paragraph's space stays on the page its first line is on
      {tenths(2) + para(run("x") + R"(<w:r><w:br w:type="page"/></w:r>)" + run("Heading"), spacing),
       1, 0},
      {tenths(2) + sectionEnd(QStringLiteral("end"), PORTRAIT) + spaced, 1, 32},
  };
  // The reference is a drawn line of the same exact height, not MARGIN: a character's box does not
  // begin at the top of a 93 px line, and taking one top from the other cancels that offset.
  const double pageTop = topOf(*drawOne(tenths(1)), QStringLiteral("line 0"));
  for (const Case &c : cases) {
    const auto d = drawOne(c.body);
    ASSERT_EQ(pageOf(*d, QStringLiteral("Heading")), c.page) << c.body.toStdString();
    EXPECT_NEAR(topOf(*d, QStringLiteral("Heading")) - pageTop, c.below, 0.5)
        << c.body.toStdString();
  }
}

TEST(WordSections, AnEmptyParagraphEndingASectionTakesNoLine) {
  const QString section =
      QStringLiteral(R"(<w:sectPr>%1<w:type w:val="continuous"/></w:sectPr>)").arg(PORTRAIT);
  const QString end = QStringLiteral(
      R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="1396" w:lineRule="exact"/>)"
      "<w:sectPr>%1</w:sectPr></w:pPr>%2</w:p>");
  // Right after a table the empty paragraph keeps its line, as LibreOffice keeps it.
  const QString table = QStringLiteral(
      R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>%1</w:tc></w:tr></w:tbl>)")
                            .arg(exactLine(QStringLiteral("cell"), 1396));
  struct Case {
    QString end; // the paragraph that ends the first section
    int lines;   // between "line 0" and "Second"
  };
  const Case cases[] = {
      {end.arg(PORTRAIT, QString()), 1},
      {end.arg(PORTRAIT, run("end")), 2},
      {table + end.arg(PORTRAIT, QString()), 3},
  };
  for (const Case &c : cases) {
    const auto d = drawOne(tenths(1) + c.end + exactLine(QStringLiteral("Second"), 1396) + section);
    ASSERT_EQ(pageOf(*d, QStringLiteral("Second")), 0);
    EXPECT_NEAR(topOf(*d, QStringLiteral("Second")) - topOf(*d, QStringLiteral("line 0")),
                c.lines * 1396 / 15.0, 0.5)
        << c.end.toStdString();
  }
}

TEST(WordSections, PageNumbersRestartWhereASectionSaysSo) {
  const auto d = drawOne(sectionEnd(QStringLiteral("First"), {}) + para(run("Second")) +
                         QStringLiteral(R"(<w:sectPr><w:pgNumType w:start="7"/></w:sectPr>)"));
  ASSERT_EQ(d->left.pages.size(), 2u);
  // The two numbers differ on purpose: word->number is what a page field prints and restarts with
  // the section, while the page's own number is its place in the side and goes on counting.
  EXPECT_EQ(d->left.pages[0].word->number, 1);
  EXPECT_EQ(d->left.pages[1].word->number, 7);
  EXPECT_EQ(d->left.pages[1].number, 2) << "the page's place in the side stays";
}

TEST(WordSections, ColumnsFillOneAfterTheOther) {
  struct Case {
    QString cols;
    std::vector<double> lefts; // of each column's first line
    bool separator;
  };
  const double text = 794 - 2 * MARGIN; // A4's text width, px (11906 tw less margins)
  // With equal columns, 794 - 192 leaves 602 px of text; less the gap of 48 that is two columns of
  // 277, and the second begins at 96 + 277 + 48 = 421. With given widths it begins 3000 + 600
  // twips, or 240 px, after the margin, at 336.
  const Case cases[] = {
      {R"(<w:cols w:num="2" w:space="720"/>)", {MARGIN, MARGIN + (text - 48) / 2 + 48}, false},
      {R"(<w:cols w:num="2" w:space="720" w:sep="1"/>)", {MARGIN, MARGIN + (text - 48) / 2 + 48},
       true},
      {R"(<w:cols w:num="2" w:equalWidth="0"><w:col w:w="3000" w:space="600"/>)"
       R"(<w:col w:w="5000"/></w:cols>)",
       {MARGIN, MARGIN + 3600 / 15.0}, false},
  };
  for (const Case &c : cases) {
    const auto d = drawOne(tenths(15) + QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(c.cols));
    ASSERT_EQ(d->left.pages.size(), 1u) << c.cols.toStdString();
    for (size_t k = 0; k < c.lefts.size(); ++k) {
      const auto first = wordCharBox(
          d->left, static_cast<int>(d->a.m.text.indexOf(QStringLiteral("line %1").arg(k * 10))));
      ASSERT_TRUE(first);
      EXPECT_NEAR(first->rect.left(), c.lefts[k], 1) << c.cols.toStdString() << " column " << k;
      EXPECT_NEAR(first->rect.top(), MARGIN, 1396 / 15.0) << "each column from its first line";
    }
    const WordPageContent &page = *d->left.pages[0].word;
    // The line between columns is a box of its own, with rules and no text. Asking for no text
    // keeps out any rules drawn with a paragraph.
    const bool drawn = std::any_of(page.boxes.begin(), page.boxes.end(), [](const PlacedBox &b) {
      return !b.box->rules.empty() && !b.box->hasText;
    });
    EXPECT_EQ(drawn, c.separator) << c.cols.toStdString();
  }
}

TEST(WordSections, AColumnBreakGoesOnInTheNextColumnOrPage) {
  const QString body = para(run("before") + QStringLiteral(R"(<w:r><w:br w:type="column"/></w:r>)") +
                            run("after"));
  struct Case {
    QString cols;
    size_t pages;
    int afterPage;
    double afterLeft;
  };
  const double text = 794 - 2 * MARGIN;
  // The same break gives two results: with two columns the text goes on at 421 px on the same
  // page, and with one it has to open a new page at the left margin.
  const Case cases[] = {
      {R"(<w:cols w:num="2" w:space="720"/>)", 1, 0, MARGIN + (text - 48) / 2 + 48},
      {{}, 2, 1, MARGIN}, // one column: the next page
  };
  for (const Case &c : cases) {
    const auto d = drawOne(body + QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(c.cols));
    EXPECT_EQ(d->left.pages.size(), c.pages) << c.cols.toStdString();
    const auto after = wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(u"after")));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->page, c.afterPage) << c.cols.toStdString();
    EXPECT_NEAR(after->rect.left(), c.afterLeft, 1) << c.cols.toStdString();
    EXPECT_NEAR(after->rect.top(), MARGIN, 4) << c.cols.toStdString();
  }
}

// Columns are normally filled to the foot, which would leave all six lines in the first one here.
// As the next section goes on below on the same page, the lines are shared out instead, and that
// section starts under the longer column.
TEST(WordSections, ColumnsBeforeAContinuousSectionAreBalanced) {
  const QString end = QStringLiteral(
      R"(<w:spacing w:before="0" w:after="0" w:line="1396" w:lineRule="exact"/>)"
      R"(<w:sectPr><w:cols w:num="2" w:space="720" w:sep="1"/></w:sectPr>)");
  const auto d = drawOne(tenths(5) + para(run("line 5"), end) + para(run("after")) +
                         QStringLiteral(R"(<w:sectPr><w:type w:val="continuous"/></w:sectPr>)"));
  ASSERT_EQ(d->left.pages.size(), 1u);
  const auto at = [&](const char *text) {
    return wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(QLatin1String(text))))->rect;
  };
  const double top = at("line 0").top();
  EXPECT_NEAR(at("line 3").top(), top, 1) << "three lines in each column";
  EXPECT_GT(at("line 3").left(), 794 / 2.0);
  EXPECT_NEAR(at("line 2").left(), MARGIN, 1);
  EXPECT_NEAR(at("after").top(), MARGIN + 3 * 1396 / 15.0, 20) << "below the balanced columns";
  EXPECT_LT(at("after").top(), top + 3 * 1396 / 15.0);
  // The line between the columns runs as long as they do.
  std::vector<QLineF> lines;
  for (const PlacedBox &b : d->left.pages[0].word->boxes) {
    // The choice yields a temporary vector, which lives as long as the loop does; boxes with text
    // give an empty one, so what is collected is the separator.
    for (const WordRule &r : b.box->hasText ? std::vector<WordRule>{} : b.box->rules) {
      lines.push_back(r.line);
    }
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].length(), 3 * 1396 / 15.0, 2);
}

DocxParts withFootnotes(const QString &body) {
  DocxParts parts;
  parts.body = body;
  QString notes;
  for (const char *text : {"First note.", "Second note."}) {
    // The id comes from the notes written so far: 0 + 1 for the first and 1 + 1 for the second.
    // The space at the end of the search text matters, as without it the footnoteRef inside each
    // note would be counted too.
    notes += QStringLiteral(R"(<w:footnote w:id="%1">)").arg(notes.count(u"<w:footnote ") + 1) +
             para(QStringLiteral("<w:r><w:footnoteRef/></w:r>") + run(QLatin1String(text))) +
             QStringLiteral("</w:footnote>");
  }
  parts.extra = {{QStringLiteral("word/footnotes.xml"),
                  QStringLiteral("<w:footnotes %1>%2</w:footnotes>")
                      .arg(QLatin1String(WORD_NAMESPACES), notes)
                      .toUtf8()}};
  return parts;
}

QString noteRef(int id) {
  return QStringLiteral(R"(<w:r><w:footnoteReference w:id="%1"/></w:r>)").arg(id);
}

TEST(WordNotes, FootnotesStandAtTheFootOfThePageThatRefersToThem) {
  const QString ref = para(run("Ref") + noteRef(1), R"(<w:spacing w:before="0" w:after="0" )"
                                                    R"(w:line="1396" w:lineRule="exact"/>)");
  struct Case {
    int before; // lines of the page filled before the reference
    int refPage;
  };
  // Nine lines and the reference's would fill the page, but its note needs room too.
  for (const Case c : {Case{5, 0}, Case{9, 1}}) {
    // The second reference comes at least twelve lines after the first, so it lands on a later
    // page and shows that each note follows its own reference.
    const auto d = drawOne(withFootnotes(tenths(c.before) + ref + tenths(12) +
                                         para(run("Late") + noteRef(2))));
    EXPECT_EQ(pageOf(*d, QStringLiteral("Ref")), c.refPage) << c.before;
    EXPECT_EQ(pageOf(*d, QStringLiteral("First note")), c.refPage) << c.before;
    EXPECT_EQ(pageOf(*d, QStringLiteral("Second note")), pageOf(*d, QStringLiteral("Late")));
    const auto note = wordCharBox(
        d->left, static_cast<int>(d->a.m.text.indexOf(QStringLiteral("First note"))));
    ASSERT_TRUE(note);
    // The text area ends at 1026.53 px, and the note must start in its last 60 px and not run past
    // its end.
    EXPECT_GT(note->rect.top(), 1122.53 - MARGIN - 60) << "at the foot";
    EXPECT_LT(note->rect.bottom(), 1122.53 - MARGIN + 1);
    // Under a short line, and no body line below the note's top.
    const WordPageContent &page = *d->left.pages[static_cast<size_t>(c.refPage)].word;
    const bool separator = std::any_of(page.boxes.begin(), page.boxes.end(), [](const PlacedBox &b) {
      return !b.box->hasText && b.box->rules.size() == 1;
    });
    EXPECT_TRUE(separator);
    for (const PlacedBox *b : bodyOf(d->left.pages[static_cast<size_t>(c.refPage)], d->left)) {
      // Only boxes that begin more than 20 px above the note have to end before it, which leaves
      // out the box the note itself stands in.
      if (b->box->hasText && b->at.y() < note->rect.top() - 20) {
        EXPECT_LE(b->at.y() + b->box->h, note->rect.top());
      }
    }
    expectPaperSized(d->left);
  }
}

TEST(WordNotes, EndnotesAtTheDocumentsEndOrTheirSectionsAsTheSettingsSay) {
  DocxParts parts;
  // The reference is put into the finished paragraph before its closing tag. The search cannot hit
  // the end of the paragraph's properties, since "</w:pPr>" has another letter where "</w:p>" has
  // its bracket.
  parts.body = sectionEnd(QStringLiteral("One"), {})
                   .replace(QStringLiteral("</w:p>"),
                            QStringLiteral(R"(<w:r><w:endnoteReference w:id="1"/></w:r></w:p>)")) +
               para(run("Two")) + QStringLiteral("<w:sectPr/>");
  parts.extra = {{QStringLiteral("word/endnotes.xml"),
                  QStringLiteral(R"(<w:endnotes %1><w:endnote w:id="1">%2</w:endnote></w:endnotes>)")
                      .arg(QLatin1String(WORD_NAMESPACES),
                           para(QStringLiteral("<w:r><w:endnoteRef/></w:r>") + run("The note.")))
                      .toUtf8()}};
  for (const bool sectEnd : {false, true}) {
    // Each pass works on a copy, so the settings part of the second does not depend on what the
    // first did.
    DocxParts withPos = parts;
    if (sectEnd) {
      withPos.extra.emplace_back(
          QStringLiteral("word/settings.xml"),
          QStringLiteral(R"(<w:settings %1><w:endnotePr><w:pos w:val="sectEnd"/></w:endnotePr>)"
                         R"(</w:settings>)")
              .arg(QLatin1String(WORD_NAMESPACES))
              .toUtf8());
    }
    const auto d = drawOne(withPos);
    ASSERT_EQ(d->left.pages.size(), 2u) << sectEnd;
    // Without settings the note waits for the end of the document, on the second page; with
    // sectEnd it stands on the first page, where the section that refers to it ends.
    EXPECT_EQ(pageOf(*d, QStringLiteral("The note")), sectEnd ? 0 : 1) << sectEnd;
    EXPECT_EQ(pageOf(*d, QStringLiteral("Two")), 1) << sectEnd;
  }
}

TEST(WordPagination, AtMostTwoThousandPagesAreExamined) {
  QString body;
  // 6900 twips are 460 px, so two lines take 920 of the 930.53 px and a third does not fit.
  const QString line = exactLine(QStringLiteral("x"), 6900); // two to a page
  for (int i = 0; i < 4200; ++i) {
    body += line;
  }
  const auto d = drawOne(body);
  // 4200 lines would need 2100 pages. After 2000 full pages the layout stops dividing and puts the
  // other 200 lines on one last page, so that no text is lost, and sets `capped` to say so.
  ASSERT_EQ(d->left.pages.size(), 2001u);
  EXPECT_TRUE(d->left.capped);
  EXPECT_EQ(bodyOf(d->left.pages.back(), d->left).size(), 4200u - 2 * 2000u);
}

TEST(WordPageBreaks, SavedBreaksNeverMakeEmptyPages) {
  const QString pbb = para(run("first"), "<w:pageBreakBefore/>");
  const QString breakFirst =
      para(QStringLiteral(R"(<w:r><w:br w:type="page"/><w:t>next</w:t></w:r>)"));
  // A break starts a new page only when something stands before it: a lone first paragraph that
  // asks for one, or a break as the very first thing in the document, leaves one page and not a
  // blank one in front.
  EXPECT_EQ(drawOne(pbb + para(run("b")))->left.pages.size(), 1u);
  EXPECT_EQ(drawOne(para({}) + pbb)->left.pages.size(), 1u) << "an empty paragraph is no content";
  EXPECT_EQ(drawOne(para(run("a")) + pbb)->left.pages.size(), 2u);
  EXPECT_EQ(drawOne(para(run("a")) + breakFirst)->left.pages.size(), 2u);
  EXPECT_EQ(drawOne(breakFirst)->left.pages.size(), 1u);
  // Ignored in table cells.
  EXPECT_EQ(drawOne(QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc></w:tr></w:tbl>")
                        .arg(para(run("a")) + breakFirst))
                ->left.pages.size(),
            1u);
}

TEST(WordPageBreaks, ABreakInsideAJustifiedParagraph) {
  const QString words = QStringLiteral("word ").repeated(40);
  // The indent is 48 px and the space before 16 px, so a second page laid out as if a new
  // paragraph began there would be off by far more than the checks allow.
  const auto d = drawOne(
      para(run(words) + QStringLiteral(R"(<w:r><w:br w:type="page"/></w:r>)") + run("rest of it"),
           R"(<w:jc w:val="both"/><w:ind w:firstLine="720"/>)"
           R"(<w:spacing w:before="240"/>)"));
  ASSERT_EQ(d->left.pages.size(), 2u);
  // Forty words of five characters make 200, so this offset is the first one past them and must
  // already be on the second page.
  const auto rest = wordCharBox(d->left, static_cast<int>(words.size()));
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->page, 1);
  EXPECT_NEAR(rest->rect.left(), MARGIN, 0.5) << "no first-line indent";
  EXPECT_LT(rest->rect.top(), MARGIN + 4) << "no space above";
}

QString rel(const char *id, const char *type, const char *target) {
  return QStringLiteral(
             R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2" Target="%3"/>)")
      .arg(QLatin1String(id), QLatin1String(type), QLatin1String(target));
}

// Placeholder %1 stands for both the opening and the closing tag, and one arg call fills both. The
// namespaces are declared on the root because each part of a package is an XML document of its
// own.
QByteArray part(const char *root, const QString &body) {
  return QStringLiteral("<w:%1 %2>%3</w:%1>")
      .arg(QLatin1String(root), QLatin1String(WORD_NAMESPACES), body)
      .toUtf8();
}

// The section properties are added at the end of the body, so `body` must not bring final ones of
// its own. Some callers edit that text afterwards by searching for its exact spelling, so a change
// to it here has to be followed there.
DocxParts withFurniture(const QString &body, const QString &head, const QString &foot) {
  DocxParts parts;
  parts.body =
      body + QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/>)"
                            R"(<w:footerReference w:type="default" r:id="rF"/></w:sectPr>)");
  parts.docRels = rel("rH", "header", "header1.xml") + rel("rF", "footer", "footer1.xml");
  parts.extra = {{QStringLiteral("word/header1.xml"), part("hdr", head)},
                 {QStringLiteral("word/footer1.xml"), part("ftr", foot)}};
  return parts;
}

TEST(WordFurniture, HeaderAndFooterOnEveryPageWithTheirNumbers) {
  // The stored result is 9, which is none of the real values in these tests, so a field drawn from
  // its stored text instead of the page's number would be seen.
  const QString field =
      QStringLiteral(R"(<w:fldSimple w:instr=" %1 "><w:r><w:t>9</w:t></w:r></w:fldSimple>)");
  const QString foot = para(run("Page ") + field.arg("PAGE") + run(" of ") + field.arg("NUMPAGES"));
  const auto d = drawPair(withFurniture(tenths(25), para(run("Head old")), foot),
                          withFurniture(tenths(25), para(run("Head new")), foot));
  const RenderedSide &s = d->right;
  ASSERT_EQ(s.pages.size(), 3u);
  ASSERT_TRUE(s.word->head && s.word->foot);
  ASSERT_EQ(s.word->foot->fields.size(), 2u);
  EXPECT_FALSE(s.word->foot->fields[0].numPages);
  EXPECT_TRUE(s.word->foot->fields[1].numPages);
  for (size_t i = 0; i < 3; ++i) {
    const WordPageContent &page = *s.pages[i].word;
    EXPECT_EQ(page.pageCount, 3);
    size_t heads = 0;
    for (const PlacedBox &b : page.boxes) {
      // The pages share one laid-out box, so comparing pointers is enough to recognise the header.
      // Its position and whether it is live belong to the placing on each page, not to the box.
      if (b.box == s.word->head) {
        ++heads;
        EXPECT_EQ(b.live, i == 0);
        EXPECT_NEAR(b.at.y(), 720 / 15.0, 0.01);
      }
      if (b.box == s.word->foot) {
        // The footer is placed by its lower edge, 48 px above the page's, so it grows upwards when
        // it has more lines. The header above is placed by its top edge, 48 px down.
        EXPECT_NEAR(b.at.y() + b.box->h, s.pages[i].size.height() - 720 / 15.0, 0.01);
      }
    }
    EXPECT_EQ(heads, 1u);
  }
  // The header's change is located on page 1 only; its copies are quiet.
  const auto marks = marksOf(s, MarkKind::Mark);
  // One change in the header gives three marks, one for each page that shows it, but a single one
  // is live, so moving to the change leads to page 1 and not to a repeat.
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_TRUE(marks[0].box.live);
  EXPECT_FALSE(marks[1].box.live);
  EXPECT_EQ(s.hunkPage.at(marks[0].box.h), 1);
  const auto head = wordCharBox(s, static_cast<int>(d->b.m.text.indexOf(u"new")));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->page, 0);
}

TEST(WordFurniture, AHeaderTakesTheWidthOfEachSectionThatShowsIt) {
  // The second section's header is the first one's, inherited.
  const QString refs = QStringLiteral(R"(<w:headerReference w:type="default" r:id="rH"/>)");
  DocxParts parts = withFurniture(sectionEnd(QStringLiteral("Portrait"), refs + PORTRAIT) +
                                      para(run("Landscape")),
                                  para(run("Head")), para(run("Foot")));
  // This takes the header reference out of the last section alone: the pattern has a footer
  // reference right after it, which the first section lacks. A section without a reference shows
  // the one before it had.
  parts.body.replace(QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/>)"
                                    R"(<w:footerReference)"),
                     QStringLiteral("<w:sectPr><w:footerReference"));
  parts.body.replace(QStringLiteral("</w:sectPr>"), LANDSCAPE + QStringLiteral("</w:sectPr>"));
  const auto d = drawOne(parts);
  const RenderedSide &s = d->left;
  ASSERT_EQ(s.pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const PlacedBox &head = s.pages[i].word->boxes.front();
    // A header fits its lines to the width it is given, so each page needs a box as wide as its
    // own paper less the margins. The copy for another width must not be live, or its text would
    // have two places.
    EXPECT_NEAR(head.box->w, s.pages[i].size.width() - 2 * MARGIN, 1) << "page " << i;
    EXPECT_EQ(head.live, i == 0);
  }
  const auto live = wordCharBox(s, static_cast<int>(d->a.m.text.indexOf(u"Head")));
  ASSERT_TRUE(live);
  EXPECT_EQ(live->page, 0);
}

TEST(WordFurniture, PageNumbersWrittenInTheirSectionsFormat) {
  struct Case {
    const char *pgNumType;
    QStringList numbers; // of the two pages
  };
  // An empty expectation means that the number is not put into the text. Decimal numbers stay a
  // field that is filled in while painting; the other formats are laid out as text for each page,
  // as their width changes with the number.
  const Case cases[] = {
      {R"(<w:pgNumType w:fmt="lowerRoman"/>)", {"i", "ii"}},
      {R"(<w:pgNumType w:fmt="upperRoman" w:start="4"/>)", {"IV", "V"}},
      {R"(<w:pgNumType w:fmt="lowerLetter"/>)", {"a", "b"}},
      {R"(<w:pgNumType w:fmt="upperLetter"/>)", {"A", "B"}},
      {R"(<w:pgNumType w:fmt="numberInDash"/>)", {"- 1 -", "- 2 -"}},
      {R"(<w:pgNumType w:fmt="decimal"/>)", {"", ""}}, // drawn by the painter as it stands
  };
  const QString field =
      QStringLiteral(R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>9</w:t></w:r></w:fldSimple>)");
  for (const Case &c : cases) {
    DocxParts parts = withFurniture(tenths(15), para(run("Head")), para(run("Page ") + field));
    parts.body.replace(QStringLiteral("</w:sectPr>"),
                       QLatin1String(c.pgNumType) + QStringLiteral("</w:sectPr>"));
    const auto d = drawOne(parts);
    ASSERT_EQ(d->left.pages.size(), 2u) << c.pgNumType;
    for (size_t i = 0; i < 2; ++i) {
      // The test relies on the footer being the last box of its page.
      const PlacedBox &foot = d->left.pages[i].word->boxes.back();
      const bool written = std::any_of(foot.box->texts.begin(), foot.box->texts.end(),
                                       [&](const WordText &t) {
                                         // The whole line must equal the number, so a written
                                         // number is a text of its own beside "Page " and not part
                                         // of it.
                                         return t.text->lines.front().text == c.numbers[i];
                                       });
      EXPECT_EQ(written, !c.numbers[i].isEmpty()) << c.pgNumType << " page " << i;
      EXPECT_EQ(foot.box->fields.empty(), !c.numbers[i].isEmpty()) << c.pgNumType;
    }
  }
}

TEST(WordFurniture, BodyPageFieldsWrittenInTheirNumberFormat) {
  struct Case {
    const char *instr;
    const char *pgNumType; // in the section
    const char *shown;
  };
  // The page is numbered 4 and is one of one.
  const Case cases[] = {
      {R"(PAGE \* roman)", "", "iv"},
      {R"(PAGE \* ROMAN \* MERGEFORMAT)", "", "IV"},
      {R"(PAGE \* alphabetic)", "", "d"},
      {R"(PAGE \*ALPHABETIC)", "", "D"},
      {R"(PAGE \* ArabicDash)", "", "- 4 -"},
      {"PAGE", R"(w:fmt="lowerRoman")", "iv"},
      {R"(PAGE \* Arabic)", R"(w:fmt="lowerRoman")", "4"},
      {"NUMPAGES", R"(w:fmt="upperRoman")", "1"},
      {R"(NUMPAGES \* ROMAN)", "", "I"},
      {R"(SECTIONPAGES \* alphabetic)", "", "a"},
      {R"(PAGE \* Roman)", "", "4"}, // the switch's argument is matched with its case
  };
  // Word stores a field in two ways, as one element with the instruction in an attribute or as a
  // row of runs between begin and end marks. Both must be read alike, so each case runs with both.
  const QString simple = QStringLiteral(
      R"(<w:fldSimple w:instr=" %1 "><w:r><w:t>9</w:t></w:r></w:fldSimple>)");
  const QString complex = QStringLiteral(
      R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> %1 </w:instrText></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>9</w:t></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)");
  for (const Case &c : cases) {
    for (const QString &field : {simple, complex}) {
      // The instruction goes into an XML attribute in one form and into element text in the other,
      // and escaping keeps it well formed in both.
      const QString instr = QString::fromUtf8(c.instr).toHtmlEscaped();
      const auto d = drawOne(para(run("Pagina ") + field.arg(instr)) +
                             QStringLiteral(R"(<w:sectPr><w:pgNumType w:start="4" %1/></w:sectPr>)")
                                 .arg(QLatin1String(c.pgNumType)));
      ASSERT_EQ(d->left.pages.size(), 1u) << c.instr;
      const PagePlan &page = d->left.pages.front();
      QStringList shown;
      for (const PlacedBox &b : page.word->boxes) {
        for (const WordField &f : b.box->fields) {
          // These body fields hold no finished text; the string is made from the field and the
          // page, as when painting. A switch in the field wins over the section's format, and that
          // format applies to PAGE but not to NUMPAGES. If the page has no number of its own, its
          // place in the side is used.
          shown << fieldText(f, *page.word, page.word->number > 0 ? page.word->number : page.number);
        }
      }
      EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.shown)}) << c.instr << " " << c.pgNumType;
    }
  }
}

// The text of each page's header and footer.
std::vector<std::pair<QString, QString>> furnitureTexts(const RenderedSide &side) {
  // A box belongs to a part if it is the part's own box or one of the copies made for other widths
  // or pages. The null check matters for a part without a box of its own, and a body box gives an
  // empty string for both lists.
  const auto textOf = [](const std::vector<FurniturePart> &parts, const PlacedBox &b) {
    QString out;
    for (const FurniturePart &p : parts) {
      const bool copy = std::any_of(p.copies.begin(), p.copies.end(),
                                    [&](const auto &c) { return c.second == b.box; });
      if ((p.box && p.box == b.box) || copy) {
        for (const WordText &t : b.box->texts) {
          // A text entry shows the lines from line0 up to but not including line1 of its layout,
          // so the loop must not take them all.
          for (int i = t.line0; i < t.line1; ++i) {
            out += t.text->lines[static_cast<size_t>(i)].text;
          }
        }
      }
    }
    return out;
  };
  std::vector<std::pair<QString, QString>> out;
  for (const PagePlan &page : side.pages) {
    // The reference into the vector is used only until the next page is added; adding one can move
    // the elements.
    auto &[head, foot] = out.emplace_back();
    for (const PlacedBox &b : page.word->boxes) {
      head += textOf(side.word->heads, b);
      foot += textOf(side.word->feet, b);
    }
  }
  return out;
}

TEST(WordFurniture, EachPageShowsItsSectionsHeaderForItsKindOfPage) {
  const QString pageBreak = QStringLiteral(R"(<w:r><w:br w:type="page"/></w:r>)");
  const auto ref = [](const char *kind, const char *type, const char *id) {
    return QStringLiteral(R"(<w:%1Reference w:type="%2" r:id="%3"/>)")
        .arg(QLatin1String(kind), QLatin1String(type), QLatin1String(id));
  };
  const QString sectionPages =
      QStringLiteral(R"(<w:fldSimple w:instr=" SECTIONPAGES "><w:r><w:t>9</w:t></w:r></w:fldSimple>)");
  // Section one: three pages, a first page header 2,000 twips tall; section two: two pages, its
  // own default header, the rest inherited.
  const QString body =
      para(run("one") + pageBreak + run("two") + pageBreak + run("three")) +
      QStringLiteral("<w:p><w:pPr><w:sectPr>%1<w:titlePg/></w:sectPr></w:pPr></w:p>")
          .arg(ref("header", "default", "h1") + ref("header", "first", "hf") +
               ref("header", "even", "he") + ref("footer", "default", "f1") +
               ref("footer", "even", "fe")) +
      para(run("four") + pageBreak + run("five")) +
      QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(ref("header", "default", "h2"));
  struct Case {
    bool evenAndOdd;
    std::vector<std::pair<QString, QString>> pages; // header, footer
    int secondSectionCount;                         // what SECTIONPAGES shows on its pages
  };
  // Without even pages the default header serves all but the first page. The first page has no
  // footer because titlePg asks for a first one and none is given. With even pages, page 4 shows
  // the even header taken over from section one, although it opens section two, which has no
  // titlePg.
  const Case cases[] = {
      {false, {{"First", ""}, {"Odd1", "Foot1"}, {"Odd1", "Foot1"}, {"Odd2", "Foot1"},
               {"Odd2", "Foot1"}}, 5},
      {true, {{"First", ""}, {"Even", "Even foot"}, {"Odd1", "Foot1"}, {"Even", "Even foot"},
              {"Odd2", "Foot1"}}, 2},
  };
  for (const Case &c : cases) {
    DocxParts parts;
    parts.body = body;
    parts.docRels = rel("h1", "header", "header1.xml") + rel("hf", "header", "header2.xml") +
                    rel("he", "header", "header3.xml") + rel("h2", "header", "header4.xml") +
                    rel("f1", "footer", "footer1.xml") + rel("fe", "footer", "footer2.xml");
    parts.extra = {
        {QStringLiteral("word/header1.xml"), part("hdr", para(run("Odd1")))},
        {QStringLiteral("word/header2.xml"), part("hdr", exactLine(QStringLiteral("First"), 2000))},
        {QStringLiteral("word/header3.xml"), part("hdr", para(run("Even")))},
        {QStringLiteral("word/header4.xml"), part("hdr", para(run("Odd2")))},
        {QStringLiteral("word/footer1.xml"), part("ftr", para(run("Foot1")))},
        {QStringLiteral("word/footer2.xml"), part("ftr", para(run("Even foot ") + sectionPages))},
    };
    if (c.evenAndOdd) {
      parts.extra.emplace_back(QStringLiteral("word/settings.xml"),
                               part("settings", QStringLiteral("<w:evenAndOddHeaders/>")));
    }
    const auto d = drawOne(parts);
    const RenderedSide &s = d->left;
    ASSERT_EQ(s.pages.size(), c.pages.size()) << c.evenAndOdd;
    const auto shown = furnitureTexts(s);
    for (size_t i = 0; i < c.pages.size(); ++i) {
      EXPECT_EQ(shown[i].first, c.pages[i].first) << c.evenAndOdd << " page " << i;
      // The footer is compared by its beginning, since the even one goes on with the number of the
      // SECTIONPAGES field.
      EXPECT_EQ(shown[i].second.left(c.pages[i].second.size()), c.pages[i].second)
          << c.evenAndOdd << " page " << i;
    }
    // The SECTIONPAGES field is in the even footer alone, so the counts are checked when even
    // footers are shown: 2 pages in the second section, 3 in the first.
    if (c.evenAndOdd) {
      EXPECT_EQ(s.pages[3].word->pageCount, c.secondSectionCount);
      EXPECT_EQ(s.pages[1].word->pageCount, 3) << "section one's count";
    }
    // The tall first-page header pushes the body down on its page only.
    EXPECT_NEAR(wordCharBox(s, static_cast<int>(d->a.m.text.indexOf(u"one")))->rect.top(),
                720 / 15.0 + 2000 / 15.0, 2);
    EXPECT_NEAR(wordCharBox(s, static_cast<int>(d->a.m.text.indexOf(u"two")))->rect.top(), MARGIN,
                2);
  }
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST(WordSides, LaidOutOnAWorkerThreadAndPaintedOnAnother) {
  // The model is finished and made const before any thread starts, so both workers can read it at
  // once without locking.
  const BuiltModel m = [] {
    BuiltModel b = buildModel(tenths(25));
    b.m.tk = tokenize(b.m.text);
    return b;
  }();
  const ComparisonResult r = compare(m.m, m.m);
  std::array<std::future<RenderedSide>, 2> work;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop changes it while a worker may still be
    // starting; the model and the result can be taken by reference, as both are waited for before
    // they go. The async policy forces real threads, where the default could run the work on this
    // one.
    work[static_cast<size_t>(i)] =
        std::async(std::launch::async, [&, i] { return renderWordSide(m.m, m.m, i, r, false); });
  }
  const RenderedSide left = work[0].get(), right = work[1].get();
  ASSERT_EQ(left.pages.size(), 3u);
  ASSERT_EQ(right.pages.size(), 3u);
  QImage img(qCeil(left.pages[0].size.width()), qCeil(left.pages[0].size.height()),
             QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // The layout came from a worker and is painted here on the test's thread. The rectangle is
  // larger than an A4 page, so nothing falls outside it.
  paintPage(p, right.pages[0], PageStyle::printing(), {}, QRectF(0, 0, 2000, 2000));
  p.end();
  const auto first = wordCharBox(right, 0);
  ASSERT_TRUE(first);
  bool inked = false;
  for (int x = qFloor(first->rect.left()); x < qCeil(first->rect.right()); ++x) {
    for (int y = qFloor(first->rect.top()); y < qCeil(first->rect.bottom()); ++y) {
      // One dark pixel inside the letter's box is enough on a page that started white, and the
      // test does not depend on the exact shape of the glyph.
      inked = inked || img.pixelColor(x, y).lightness() < 128;
    }
  }
  EXPECT_TRUE(inked) << "the first letter is drawn where its box says";
}

TEST(WordLines, EveryLineInReadingOrderWhereItStands) {
  const QString cells = QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc></w:tr></w:tbl>")
                            .arg(para(run("Alfa uno")), para(run("Beta due")));
  const QString body = para(run(QStringLiteral("parola ").repeated(24) + QStringLiteral("fine"))) +
                       cells;
  const auto d = drawOne(withFurniture(body, para(run("Testa")), para(run("Piede"))));
  const std::vector<PageLine> lines = wordLines(d->left);
  // Six lines: the header, two from the wrapped paragraph, one from each cell and the footer.
  ASSERT_EQ(lines.size(), 6u);
  const QStringList texts{lines[0].text, lines[3].text, lines[4].text, lines[5].text};
  EXPECT_EQ(texts, QStringList({"Testa", "Alfa uno", "Beta due", "Piede"}));
  EXPECT_TRUE(lines[1].text.startsWith(u"parola parola"));
  EXPECT_TRUE(lines[2].text.endsWith(u"parola fine"));
  // Where the paragraph wraps depends on the font, so the test counts over both lines together
  // instead of naming the word at the break.
  EXPECT_EQ((lines[1].text + u' ' + lines[2].text).count(u"parola"), 24);
  const QString &text = d->a.m.text;
  qsizetype from = 0;
  for (const PageLine &l : lines) {
    // The search goes on from the end of the line before. This is needed because the wrapped lines
    // hold the same word over and over: from the start of the text, the second would match the
    // first one's place. It also shows that the lines come in the order of the text.
    from = text.indexOf(l.text.left(14), from);
    const auto first = wordCharBox(d->left, static_cast<int>(from));
    from += l.text.size();
    ASSERT_TRUE(first) << l.text.toStdString();
    EXPECT_NEAR(l.rect.left(), first->rect.left(), 0.5) << l.text.toStdString();
    EXPECT_NEAR(l.rect.top(), first->rect.top(), 0.5) << l.text.toStdString();
    EXPECT_NEAR(l.rect.height(), first->rect.height(), 0.5) << l.text.toStdString();
  }
  EXPECT_LT(lines[3].rect.right(), lines[4].rect.left()) << "cell by cell";
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// Renders the new side once more with the flag that brings the removed text back into it, since
// the sides in `d` are drawn without it. The marks are copied out because the rendered side ends
// with this function.
std::vector<MarkBox> redlineMarks(const Drawn &d) {
  const RenderedSide side = renderWordSide(d.a.m, d.b.m, 1, d.r, true);
  std::vector<MarkBox> out;
  for (const PageMark &m : marksOf(side, MarkKind::Mark)) {
    out.push_back(m.box);
  }
  return out;
}

TEST(WordRedline, RemovedWordsComeBackStruckBeforeTheNewOnes) {
  const auto d = drawPair(para(run("alpha beta gamma")), para(run("alpha delta gamma")));
  const std::vector<MarkBox> marks = redlineMarks(*d);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_TRUE(marks[0].redline);
  EXPECT_EQ(marks[0].cls, MarkClass::Old);
  EXPECT_FALSE(marks[1].redline);
  EXPECT_EQ(marks[0].h, marks[1].h);
  // Each mark reaches 1 px past its text, so two that touch overlap by 2 px; the hundredth is for
  // rounding.
  EXPECT_LE(marks[0].rect.right(), marks[1].rect.left() + 2.01) << "struck text first";
}

TEST(WordRedline, ARemovedParagraphIsABlockOfItsOwn) {
  const auto d = drawPair(para(run("one")) + para(run("two")) + para(run("three")),
                          para(run("one")) + para(run("three")));
  const std::vector<MarkBox> marks = redlineMarks(*d);
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_TRUE(marks[0].redline);
  const auto one = wordCharBox(d->right, 0);
  // The new text is "one", a line break and "three", so offset 4 is the first letter of "three".
  const auto three = wordCharBox(d->right, 4);
  ASSERT_TRUE(one && three);
  const RenderedSide side = renderWordSide(d->a.m, d->b.m, 1, d->r, true);
  // The same offset works with the removed text shown, because that text has no offsets in the new
  // model.
  const auto threeThere = wordCharBox(side, 4);
  ASSERT_TRUE(threeThere);
  EXPECT_GT(marks[0].rect.top(), one->rect.bottom() - 1);
  EXPECT_LT(marks[0].rect.bottom(), threeThere->rect.top() + 1) << "on a line of its own";
  // The returned paragraph takes up room, so "three" must stand lower than in the plain layout. A
  // removed text painted over the page without being laid out would leave it where it was.
  EXPECT_GT(threeThere->rect.top(), three->rect.top());
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST(WordSides, APreviewOfTheFirstPagesLooksAsTheFullLayout) {
  BuiltModel m = buildModel(tenths(300));
  m.m.tk = tokenize(m.m.text);
  const ComparisonResult r = compare(m.m, m.m);
  const RenderedSide full = renderWordSide(m.m, m.m, 0, r, false);
  // The last argument limits the layout to two pages. The preview has to match the full result
  // exactly, or the page would jump when the full layout takes its place.
  const RenderedSide preview = renderWordSide(m.m, m.m, 0, r, false, 2);
  ASSERT_EQ(full.pages.size(), 30u);
  ASSERT_EQ(preview.pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(bodyOf(preview.pages[i], preview).size(), bodyOf(full.pages[i], full).size());
  }
  const auto a = wordCharBox(full, 40), b = wordCharBox(preview, 40);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->page, b->page);
  EXPECT_EQ(a->rect, b->rect);
}

} // namespace
} // namespace tessaro::test
