// Floating pictures and text boxes on Word pages: placed by their anchor, with the lines of text
// flowing around those that wrap it.
#include "word_fixture.h"

#include "views/word_floats.h"
#include "views/word_lines.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Word's twips are 1440 to the inch and the page is drawn at 96 px to the inch, so 15 twips make
// one pixel. The same value serves as the page's left and top margin in the checks below.
constexpr double MARGIN = 96;           // 1440 twips
constexpr double TEXT_RIGHT = 793.7 - 96; // A4 less its right margin, px
// There are 914400 EMU to the inch, so at 96 px to the inch one pixel is 9525 EMU.
constexpr long EMU_PX = 9525;

// A picture (without data: its placeholder is drawn) floating from its paragraph, `x` px from
// the column and `y` px below the paragraph's top, `w` by `h` px.
QString floating(const QString &wrap, double x, double y, double w, double h,
                 const char *behind = "0", const char *hFrom = "column",
                 const char *vFrom = "paragraph") {
  // Each single arg() fills the lowest placeholder still left, so the calls must follow the
  // numbers %1 to %6. The last call fills %7, %8 and %9 in one pass, with the wrap element and the
  // two origins. Only distR is above zero, so text to the right of a picture starts 12 px after
  // it, while text on its left may come right up to it.
  return QStringLiteral(
             R"(<w:r><w:drawing><wp:anchor behindDoc="%1" distT="0" distB="0" distL="0" distR="%2">)"
             R"(<wp:positionH relativeFrom="%8"><wp:posOffset>%3</wp:posOffset></wp:positionH>)"
             R"(<wp:positionV relativeFrom="%9"><wp:posOffset>%4</wp:posOffset></wp:positionV>)"
             R"(<wp:extent cx="%5" cy="%6"/>%7<a:graphic><a:graphicData><pic:pic><pic:blipFill>)"
             R"(<a:blip r:embed="none"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>)"
             R"(</wp:anchor></w:drawing></w:r>)")
      .arg(QLatin1String(behind))
      .arg(12 * EMU_PX) // 12 px kept free on its right
      .arg(static_cast<long>(x * EMU_PX))
      .arg(static_cast<long>(y * EMU_PX))
      .arg(static_cast<long>(w * EMU_PX))
      .arg(static_cast<long>(h * EMU_PX))
      .arg(wrap, QLatin1String(hFrom), QLatin1String(vFrom));
}

// The number makes each word distinct, so comparing the text of two layouts shows a word that was
// lost, repeated or moved to another line. words(3) gives "parola0 parola1 parola2".
QString words(int n, const char *stem = "parola") {
  QString out;
  for (int i = 0; i < n; ++i) {
    out += QStringLiteral("%1%2 ").arg(QLatin1String(stem)).arg(i);
  }
  return out.trimmed();
}

// The drawing is a temporary that ends with this statement. Tests that also look at the page's
// boxes or pictures hold on to drawOne's result instead.
std::vector<PageLine> linesOf(const QString &body) { return wordLines(drawOne(body)->left); }

TEST(WordFloats, LinesMakeRoomForSquareAndTightPicturesBesideThem) {
  const QString text = words(120);
  const std::vector<PageLine> plain = linesOf(para(run(text)));
  // The text must run well past a picture of 100 px, or there would be no lines below it to check.
  ASSERT_GT(plain.size(), 8u);
  struct Case {
    const char *what;
    QString wrap;
    double x;
    bool left; // the picture stands at the column's left
  };
  // The text column is about 602 px wide. A picture of 150 px at x = 0 leaves room only on its
  // right. At x = 450 it ends at 600, and the 2 px left over are too narrow for text, so the lines
  // can stand only on its left, even where the wrap allows both sides.
  const Case cases[] = {
      {"square, left", QStringLiteral(R"(<wp:wrapSquare wrapText="bothSides"/>)"), 0, true},
      {"tight, left", QStringLiteral(R"(<wp:wrapTight wrapText="bothSides"/>)"), 0, true},
      {"square, right", QStringLiteral(R"(<wp:wrapSquare wrapText="bothSides"/>)"), 450, false},
      {"largest side", QStringLiteral(R"(<wp:wrapSquare wrapText="largest"/>)"), 450, false},
  };
  for (const Case &c : cases) {
    const double bottom = MARGIN + 100;
    const std::vector<PageLine> lines = linesOf(para(floating(c.wrap, c.x, 0, 150, 100) + run(text)));
    ASSERT_GT(lines.size(), plain.size()) << c.what << ": the paragraph takes more lines";
    size_t beside = 0;
    for (const PageLine &l : lines) {
      // Lines are sorted by their top edge against the picture's foot at 96 + 100 = 196 px. Those
      // starting within 1 px of it are left unchecked, since rounding could put them on either
      // side.
      if (l.rect.top() < bottom - 1) {
        ++beside;
        if (c.left) {
          // The first free x is 96 + 150 + 12 = 258 px: margin, picture and the distance kept on
          // its right.
          EXPECT_GE(l.rect.left(), MARGIN + 150 + 12 - 0.5) << c.what << ": " << l.text.toStdString();
        } else {
          // The picture's left edge is at 96 + 450 = 546 px, and distL is 0, so no distance comes
          // off.
          EXPECT_LE(l.rect.right(), MARGIN + c.x + 0.5) << c.what << ": " << l.text.toStdString();
        }
      } else if (l.rect.top() > bottom + 1) {
        EXPECT_NEAR(l.rect.left(), MARGIN, 1) << c.what << ": below it the whole width";
      }
    }
    // Without a minimum the loop would also pass if no line stood beside the picture at all.
    EXPECT_GE(beside, 4u) << c.what;
  }
}

TEST(WordFloats, AStretchBesideAPictureTakesWholeWordsOnly) {
  // Stretches of 60 and 230 px on either side of the picture: a long word never fits the left
  // one and is never cut to fill it.
  const QString longWord = QStringLiteral("precipitevolissimevolmente");
  QString text;
  for (int i = 0; i < 30; ++i) {
    text += QStringLiteral("%1 corto%2 corto corto corto corto ").arg(longWord).arg(i);
  }
  // The picture covers 60 to 360 px of the column and keeps 12 px free, so the right stretch runs
  // from 372 px to the column's end near 602, about 230 px.
  const std::vector<PageLine> lines = linesOf(
      para(floating(QStringLiteral(R"(<wp:wrapSquare wrapText="bothSides"/>)"), 60, 0, 300, 150) +
           run(text.trimmed())));
  int beside = 0;
  for (const PageLine &l : lines) {
    // A long word cut to fit would leave a piece that equals neither the whole word nor starts
    // with "corto", so checking each word of each line is enough to find a cut.
    for (const QString &w : l.text.split(u' ', Qt::SkipEmptyParts)) {
      EXPECT_TRUE(w == longWord || w.startsWith(u"corto")) << "a cut word: " << w.toStdString();
    }
    // A line that ends by 96 + 60 px lies in the narrow left stretch. The two stretches at one
    // height are separate entries in the list of lines, each with its own rectangle.
    beside += l.rect.right() <= MARGIN + 60 + 0.5 ? 1 : 0;
  }
  EXPECT_GT(beside, 0) << "short words still fill the narrow stretch";
}

TEST(WordFloats, TextGoesOnBelowATopAndBottomPictureAndIgnoresOnesWithoutWrapping) {
  const QString text = words(60);
  const std::vector<PageLine> plain = linesOf(para(run(text)));
  const std::vector<PageLine> below = linesOf(
      para(floating(QStringLiteral("<wp:wrapTopAndBottom/>"), 100, 0, 200, 120) + run(text)));
  // Wrapping above and below moves the lines down without narrowing them, so the line breaks must
  // match those of the plain paragraph.
  ASSERT_EQ(below.size(), plain.size());
  // The picture starts at the paragraph's top, 96 px, and is 120 px high, so the first line may
  // not start above 216 px.
  EXPECT_GE(below.front().rect.top(), MARGIN + 120 - 0.5) << "the first line below the picture";
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(below[i].text, plain[i].text);
  }
  // Without wrapping, the picture must leave the lines alone whether it is drawn behind the text
  // or in front of it. The rectangles are compared exactly, because not even a small shift is
  // allowed.
  for (const char *behind : {"1", "0"}) {
    const std::vector<PageLine> over = linesOf(
        para(floating(QStringLiteral("<wp:wrapNone/>"), 0, 0, 200, 120, behind) + run(text)));
    ASSERT_EQ(over.size(), plain.size()) << behind;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(over[i].text, plain[i].text) << behind;
      EXPECT_EQ(over[i].rect, plain[i].rect) << behind;
    }
  }
}

TEST(WordFloats, APictureReachesTheParagraphsAfterItsOwn) {
  const QString text = words(50);
  // The picture is 200 px high but its own paragraph holds a single word, so most of its height
  // hangs beside the paragraphs that follow.
  const std::vector<PageLine> lines = linesOf(
      para(floating(QStringLiteral("<wp:wrapSquare wrapText=\"bothSides\"/>"), 0, 0, 150, 200) +
           run(QStringLiteral("prima"))) +
      para(run(text)) + para(run(text)));
  ASSERT_GE(lines.size(), 4u);
  for (const PageLine &l : lines) {
    // Only lines that end above the picture's foot at 96 + 200 = 296 px are checked. They must
    // start at 96 + 150 + 12 = 258 px or further right.
    if (l.rect.bottom() < MARGIN + 200) {
      EXPECT_GE(l.rect.left(), MARGIN + 162 - 0.5) << l.text.toStdString();
    }
  }
  EXPECT_GT(lines.back().rect.top(), MARGIN + 200) << "the later lines have the whole width";
  EXPECT_NEAR(lines.back().rect.left(), MARGIN, 1);
}

TEST(WordFloats, PicturesStandWhereTheirAnchorPutsThem) {
  // One picture is measured from the column and its paragraph and lies in front of the text, the
  // other from the page's corner and lies behind it. The first paragraph pushes the anchoring one
  // down, so a picture placed from the page's top margin by mistake would show.
  const auto d = drawOne(para(run(QStringLiteral("uno"))) +
                         para(floating(QStringLiteral("<wp:wrapNone/>"), 30, 20, 40, 40, "0") +
                              floating(QStringLiteral("<wp:wrapNone/>"), 300, 500, 40, 40, "1",
                                       "page", "page") +
                              run(QStringLiteral("due"))));
  const WordPageContent &page = *d->left.pages[0].word;
  // The behindDoc flag decides the list: "0" goes to floating, "1" to behind.
  ASSERT_EQ(page.floating.size(), 1u);
  ASSERT_EQ(page.behind.size(), 1u);
  const std::vector<PageLine> lines = wordLines(d->left);
  ASSERT_EQ(lines.size(), 2u);
  // The paragraph's top is read from its placed box, so the check does not depend on the height of
  // the line before it.
  const double secondTop = bodyOf(d->left.pages[0], d->left)[1]->at.y();
  EXPECT_NEAR(page.floating[0].rect.left(), MARGIN + 30, 0.5);
  EXPECT_NEAR(page.floating[0].rect.top(), secondTop + 20, 0.5) << "below its paragraph's top";
  // Offsets from the page count from its corner, so no margin is added here, unlike the column
  // offset above.
  EXPECT_NEAR(page.behind[0].rect.topLeft().x(), 300, 0.5);
  EXPECT_NEAR(page.behind[0].rect.topLeft().y(), 500, 0.5);
}

// A text box from the column's left edge, `w` by `h` px, with a fill and a border.
QString textBox(const QString &wrap, double w, double h, const QString &content) {
  // The insets are 95250 EMU = 10 px at the sides and 47625 EMU = 5 px at top and bottom, which
  // the checks on the inner lines rely on. No distances are given, so the body text may touch the
  // frame. The border is 12700 EMU, one point. The wrap and the content go in together in the last
  // arg() call, so a percent sign in one is not taken for a placeholder.
  return QStringLiteral(
             R"(<w:r><w:drawing><wp:anchor><wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset>)"
             R"(</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)"
             R"(<wp:extent cx="%1" cy="%2"/>%3<a:graphic><a:graphicData><wps:wsp )"
             R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:spPr>)"
             R"(<a:solidFill><a:srgbClr val="83CAFF"/></a:solidFill><a:ln w="12700"><a:solidFill>)"
             R"(<a:srgbClr val="FF0000"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent>%4)"
             R"(</w:txbxContent></wps:txbx><wps:bodyPr lIns="95250" tIns="47625" rIns="95250" bIns="47625"/>)"
             R"(</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)")
      .arg(static_cast<long>(w * EMU_PX))
      .arg(static_cast<long>(h * EMU_PX))
      .arg(wrap, content);
}

TEST(WordFloats, ATextBoxLaysOutItsTextInsideItsFrame) {
  // The box's words have another stem than the body's, so the text of a line tells which of the
  // two it belongs to.
  const QString inside = words(30, "casella");
  const auto d = drawOne(
      para(textBox(QStringLiteral(R"(<wp:wrapSquare wrapText="bothSides"/>)"), 200, 300,
                   para(run(inside))) +
           run(words(80))) +
      para(run(QStringLiteral("dopo"))));
  const WordPageContent &page = *d->left.pages[0].word;
  const auto frame = std::find_if(page.boxes.begin(), page.boxes.end(),
                                  [](const PlacedBox &b) { return b.layer == BoxLayer::Front; });
  // The iterator is dereferenced right below, so the test has to stop here if there is no front
  // box.
  ASSERT_NE(frame, page.boxes.end());
  const QRectF box(frame->at, QSizeF(frame->box->w, frame->box->h));
  EXPECT_NEAR(box.left(), MARGIN, 0.5);
  EXPECT_NEAR(box.top(), MARGIN, 0.5);
  EXPECT_NEAR(box.width(), 200, 0.5);
  EXPECT_NEAR(box.height(), 300, 0.5);
  ASSERT_FALSE(frame->box->fills.empty());
  EXPECT_EQ(frame->box->fills.front().color, QColor(0x83, 0xCA, 0xFF));
  // The single outline of the shape becomes four rules, one for each side.
  EXPECT_EQ(frame->box->rules.size(), 4u);
  EXPECT_EQ(frame->box->rules.front().color, QColor(Qt::red));

  const std::vector<PageLine> lines = wordLines(d->left);
  const QString joined = [&] {
    QStringList texts;
    for (const PageLine &l : lines) {
      texts << l.text;
    }
    return texts.join(u' ');
  }();
  // Joining the lines with spaces gives back the original text only if the box's lines follow each
  // other with no body line among them, although both stand at the same heights on the page.
  EXPECT_TRUE(joined.contains(inside)) << "the box's lines in reading order";
  int inBox = 0;
  for (const PageLine &l : lines) {
    // A line of the box is a piece of its text. Lines of the body hold other words and fall to the
    // branch below, which wants them right of the box as long as they start above its foot.
    if (inside.contains(l.text)) {
      ++inBox;
      EXPECT_GE(l.rect.left(), box.left() + 10 - 0.5) << "inside its left inset";
      EXPECT_LE(l.rect.right(), box.right() - 10 + 0.5) << "inside its right inset";
      EXPECT_GE(l.rect.top(), box.top() + 5 - 0.5);
    } else if (l.rect.top() < box.bottom()) {
      EXPECT_GE(l.rect.left(), box.right() - 0.5) << "the body beside the box: " << l.text.toStdString();
    }
  }
  EXPECT_GE(inBox, 3);
  // The box's text is found on its page.
  const auto at = wordCharBox(d->left, static_cast<int>(d->a.m.text.indexOf(inside)));
  ASSERT_TRUE(at.has_value());
  EXPECT_TRUE(box.contains(at->rect.center()));
}

TEST(WordFloats, FreeSpansKeepTheSidesTheWrapAllows) {
  // The obstacle covers x 200 to 300 and y 0 to 50. In a column from 0 to 600 it leaves 200 px on
  // the left and 300 px on the right, so the largest side is the right one.
  const Obstacle middle{QRectF(200, 0, 100, 50), WrapKind::Square, WrapSide::Both};
  struct Case {
    const char *what;
    Obstacle o;
    std::vector<std::pair<double, double>> spans;
  };
  const auto with = [&](WrapKind k, WrapSide s) { return Obstacle{middle.rect, k, s}; };
  const Case cases[] = {
      {"both sides", middle, {{0, 200}, {300, 600}}},
      {"left only", with(WrapKind::Square, WrapSide::Left), {{0, 200}}},
      {"right only", with(WrapKind::Tight, WrapSide::Right), {{300, 600}}},
      {"largest", with(WrapKind::Square, WrapSide::Largest), {{300, 600}}},
      {"top and bottom", with(WrapKind::TopAndBottom, WrapSide::Both), {}},
      {"too narrow a side", Obstacle{QRectF(10, 0, 100, 50), WrapKind::Square, WrapSide::Both},
       {{110, 600}}},
  };
  for (const Case &c : cases) {
    // The line's band runs from y 10 to 30, the column from x 0 to 600, and a stretch must be at
    // least 20 px wide. In the narrow case the obstacle starts at x = 10, so the 10 px on its left
    // are dropped and only 110 to 600 remains.
    const std::vector<Span> spans = freeSpans({c.o}, 10, 30, 0, 600, 20);
    ASSERT_EQ(spans.size(), c.spans.size()) << c.what;
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].x0, c.spans[i].first) << c.what;
      EXPECT_EQ(spans[i].x1, c.spans[i].second) << c.what;
    }
    // A band that starts exactly at the obstacle's foot, y = 50, does not meet it and gets the
    // whole width back as one stretch, even for the kind that left none beside it.
    EXPECT_EQ(freeSpans({c.o}, 50, 70, 0, 600, 20).size(), 1u) << c.what << ": below it";
  }
  // The answer is the y at which the text can go on, the obstacle's foot. A band that is already
  // clear, as 60 to 80 is, gives no value.
  EXPECT_EQ(belowObstacles({middle}, 10, 30, 0, 600), 50);
  EXPECT_FALSE(belowObstacles({middle}, 60, 80, 0, 600).has_value());
}

} // namespace
} // namespace tessaro::test
