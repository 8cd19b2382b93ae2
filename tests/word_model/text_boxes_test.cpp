// Text boxes: their paragraphs follow the paragraph that anchors them, each box read once.
#include "core/limits.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Declares the wps prefix on the shape element itself, so each test that uses wps markup passes
// this in as a placeholder value.
const QString WPS = QStringLiteral(
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")");

// A DrawingML text box holding `content`.
QString drawingBox(const QString &content) {
  // The extent is in EMU, 12700 to the point, so 914400 is 72pt, the size vmlBox gives in its
  // style. The two-argument arg() fills both markers in one pass, so a percent marker inside
  // content would be left alone. There is no w:r here; the caller supplies the run.
  return QStringLiteral(R"(<w:drawing><wp:anchor><wp:extent cx="914400" cy="914400"/><a:graphic>)"
                        R"(<a:graphicData><wps:wsp %1><wps:txbx><w:txbxContent>%2)"
                        R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic>)"
                        R"(</wp:anchor></w:drawing>)")
      .arg(WPS, content);
}

// The same box in VML.
QString vmlBox(const QString &content) {
  // Holds only the w:pict, so it must be placed inside a w:r; alternateBox does that itself, while
  // tests using this alone write the run tags by hand.
  return QStringLiteral(R"(<w:pict><v:shape style="width:72pt;height:72pt"><v:textbox>)"
                        R"(<w:txbxContent>%1</w:txbxContent></v:textbox></v:shape></w:pict>)")
      .arg(content);
}

// A box as Word writes it: the DrawingML choice and its VML fallback.
QString alternateBox(const QString &content) {
  // The content goes in twice, once per branch, so a reader that took both would repeat the box's
  // text. Nesting calls doubles the markup at each level. The result is a complete run and can be
  // joined directly to the output of run().
  return QStringLiteral(R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps">%1</mc:Choice>)"
                        R"(<mc:Fallback>%2</mc:Fallback></mc:AlternateContent></w:r>)")
      .arg(drawingBox(content), vmlBox(content));
}

// A complete run with an inline picture of 20pt by 20pt (254000 / 12700). It refers to the
// relationship id "img", so a test using it has to declare that id in docRels.
const QString PICTURE = QStringLiteral(
    R"(<w:r><w:drawing><wp:inline><wp:extent cx="254000" cy="254000"/><a:graphic><a:graphicData>)"
    R"(<pic:pic><pic:blipFill><a:blip r:embed="img"/></pic:blipFill></pic:pic></a:graphicData>)"
    R"(</a:graphic></wp:inline></w:drawing></w:r>)");

// Boxed text is expected after the whole anchoring paragraph, not at the anchor's position:
// "Before" and " after" stay joined although the box sits between them. When a paragraph's mark is
// deleted it merges with the next one, so the box waits until after "one two". A box inside a
// deleted run contributes no text.
TEST(TextBoxes, FollowTheirAnchoringParagraphOnce) {
  const struct {
    const char *what;
    QString body;
    // Each paragraph ends in a newline, including those inside boxes and table cells.
    QString text;
  } cases[] = {
      {"choice and fallback",
       para(run(QStringLiteral("Before")) + alternateBox(para(run(QStringLiteral("In box")))) +
            run(QStringLiteral(" after"))) +
           para(run(QStringLiteral("Next"))),
       QStringLiteral("Before after\nIn box\nNext\n")},
      {"VML only",
       para(run(QStringLiteral("V")) + QStringLiteral("<w:r>") +
            vmlBox(para(run(QStringLiteral("vml")))) + QStringLiteral("</w:r>")),
       QStringLiteral("V\nvml\n")},
      {"a box in a box",
       para(run(QStringLiteral("out")) +
            alternateBox(para(run(QStringLiteral("box")) +
                              alternateBox(para(run(QStringLiteral("inner"))))) +
                         para(run(QStringLiteral("box 2"))))),
       QStringLiteral("out\nbox\ninner\nbox 2\n")},
      {"in a table cell",
       QStringLiteral("<w:tbl><w:tr><w:tc>") +
           para(run(QStringLiteral("cell")) + alternateBox(para(run(QStringLiteral("b"))))) +
           QStringLiteral("</w:tc></w:tr></w:tbl>") + para(run(QStringLiteral("after"))),
       QStringLiteral("cell\nb\nafter\n")},
      {"anchored in a deleted run",
       para(run(QStringLiteral("kept")) + QStringLiteral(R"(<w:del w:id="1" w:author="A">)") +
            alternateBox(para(run(QStringLiteral("gone")))) + QStringLiteral("</w:del>")),
       QStringLiteral("kept\n")},
      {"in a paragraph whose mark is removed",
       para(run(QStringLiteral("one ")) + alternateBox(para(run(QStringLiteral("box")))),
            QStringLiteral(R"(<w:rPr><w:del w:id="2" w:author="A"/></w:rPr>)")) +
           para(run(QStringLiteral("two"))),
       QStringLiteral("one two\nbox\n")},
  };
  for (const auto &c : cases) {
    // A mismatch is reported with the case's label and the loop goes on to the remaining cases.
    EXPECT_EQ(buildModel(c.body).m.text, c.text) << c.what;
  }
}

TEST(TextBoxes, FloatingOnesAreFramesOfTheParagraphThatAnchorsThem) {
  // In points: offset 10, size 100 by 50, outline 2, top inset 1. The left inset is an explicit 0,
  // while the right is left out so that the default applies.
  const QString styled = QStringLiteral(
      R"(<w:r><w:drawing><wp:anchor><wp:positionH relativeFrom="page"><wp:posOffset>127000</wp:posOffset>)"
      R"(</wp:positionH><wp:extent cx="1270000" cy="635000"/><wp:wrapSquare wrapText="bothSides"/><a:graphic>)"
      R"(<a:graphicData><wps:wsp %1><wps:spPr><a:solidFill><a:srgbClr val="83caff"/></a:solidFill>)"
      R"(<a:ln w="25400"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr>)"
      R"(<wps:txbx><w:txbxContent>%2</w:txbxContent></wps:txbx><wps:bodyPr lIns="0" tIns="12700">)"
      R"(<a:spAutoFit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
  // The inset lists left, top, right, bottom, and its four different values would expose a swapped
  // order. The fill carries a bracketed suffix that must be dropped from the colour that is read.
  const QString vml = QStringLiteral(
      R"(<w:r><w:pict><v:shape style="position:absolute;margin-left:10pt;width:72pt;height:36pt" )"
      R"(fillcolor="#ffeeaa [3201]" strokecolor="red" strokeweight="2pt"><v:textbox inset="1pt,2pt,3pt,4pt">)"
      R"(<w:txbxContent>%1</w:txbxContent></v:textbox></v:shape></w:pict></w:r>)");
  const QString table = QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc></w:tr></w:tbl>")
                            .arg(para(run(QStringLiteral("cell"))));
  // One paragraph anchors two boxes: the styled one, whose first paragraph anchors the VML box,
  // and one holding just a table. Read in order, this gives six blocks: anchor, one, deep, two,
  // the table, after.
  const QString body =
      para(run(QStringLiteral("anchor")) +
           styled.arg(WPS, para(run(QStringLiteral("one")) + vml.arg(para(run(QStringLiteral("deep"))))) +
                               para(run(QStringLiteral("two")))) +
           alternateBox(table)) +
      para(run(QStringLiteral("after")));
  const BuiltModel m = buildModel(body);
  EXPECT_EQ(m.m.text, QStringLiteral("anchor\none\ndeep\ntwo\ncell\nafter\n"));
  const std::vector<Block> &blocks = m.word().blocks;
  // Stops the test here on a wrong count, since the indexing below relies on six blocks.
  ASSERT_EQ(blocks.size(), 6u);
  const auto &anchor = std::get<ParagraphBlock>(blocks[0]);
  // The box holding a table is read as paragraphs after it, as before.
  ASSERT_EQ(anchor.frames.size(), 1u);
  const TextFrame &frame = anchor.frames[0];
  // The count covers nested content too: "one", "deep" and "two", though "deep" belongs to the
  // inner box.
  EXPECT_EQ(frame.count, 3u);
  // The frame points into the same block vector rather than holding a copy, so the address must
  // match the element itself.
  EXPECT_EQ(frame.content, &blocks[1]);
  EXPECT_EQ(frame.shape.w, 100);
  EXPECT_EQ(frame.shape.h, 50);
  EXPECT_EQ(frame.shape.fill, QStringLiteral("#83caff"));
  EXPECT_EQ(frame.shape.line, QStringLiteral("#000000"));
  EXPECT_EQ(frame.shape.lineW, 2);
  EXPECT_EQ(frame.shape.insL, 0);
  EXPECT_EQ(frame.shape.insT, 1);
  EXPECT_EQ(frame.shape.insR, 7.2); // Word's default
  EXPECT_TRUE(frame.shape.grows);
  EXPECT_EQ(frame.shape.anchor.h->from, AnchorFrom::Page);
  EXPECT_EQ(frame.shape.anchor.wrap, WrapKind::Square);
  const auto &one = std::get<ParagraphBlock>(blocks[1]);
  // Depth counts the boxes around a paragraph: 1 here, 2 for "deep", back to 1 for "two" and 0 for
  // "after".
  EXPECT_EQ(one.boxDepth, 1);
  ASSERT_EQ(one.frames.size(), 1u);
  const FrameShape &inner = one.frames[0].shape;
  EXPECT_EQ(one.frames[0].content, &blocks[2]);
  EXPECT_EQ(inner.fill, QStringLiteral("#ffeeaa"));
  // A named colour is kept as its name, not turned into hex.
  EXPECT_EQ(inner.line, QStringLiteral("red"));
  EXPECT_EQ(inner.lineW, 2);
  EXPECT_EQ(inner.insL, 1);
  EXPECT_EQ(inner.insB, 4);
  EXPECT_EQ(inner.anchor.h->off, 10);
  EXPECT_EQ(std::get<ParagraphBlock>(blocks[2]).boxDepth, 2);
  EXPECT_EQ(std::get<ParagraphBlock>(blocks[3]).boxDepth, 1);
  EXPECT_TRUE(std::holds_alternative<TableBlock>(blocks[4]));
  EXPECT_EQ(std::get<ParagraphBlock>(blocks[5]).boxDepth, 0);
}

TEST(TextBoxes, AFilledRectangleIsAFrameWithNothingInIt) {
  // The second placeholder is the preset geometry, so the same markup yields both a rectangle and
  // an ellipse. There is no wps:txbx, hence no content to read.
  const QString rect = QStringLiteral(
      R"(<w:r><w:drawing><wp:anchor><wp:extent cx="1270000" cy="635000"/><wp:wrapNone/><a:graphic><a:graphicData>)"
      R"(<wps:wsp %1><wps:spPr><a:prstGeom prst="%2"/><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>)"
      R"(</wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
  const QString vml = QStringLiteral(
      R"(<w:r><w:pict><v:rect style="position:absolute;width:20pt;height:30pt" fillcolor="blue" stroked="f"/></w:pict></w:r>)");
  // The ellipse stands between the two rectangles, so finding the blue VML one at index 1 shows
  // that it was skipped.
  const BuiltModel m = buildModel(para(run(QStringLiteral("a")) + rect.arg(WPS, QStringLiteral("rect")) +
                                       rect.arg(WPS, QStringLiteral("ellipse")) + vml));
  // Shapes without text add no paragraph: there is still one block, and the frame's count is 0.
  EXPECT_EQ(m.m.text, QStringLiteral("a\n"));
  ASSERT_EQ(m.word().blocks.size(), 1u);
  const auto &frames = std::get<ParagraphBlock>(m.word().blocks[0]).frames;
  ASSERT_EQ(frames.size(), 2u) << "the ellipse is not drawn as a rectangle";
  EXPECT_EQ(frames[0].count, 0u);
  EXPECT_EQ(frames[0].shape.fill, QStringLiteral("#00FF00"));
  EXPECT_EQ(frames[0].shape.w, 100);
  EXPECT_EQ(frames[1].shape.fill, QStringLiteral("blue"));
  // The stroked="f" attribute leaves the outline unset, as opposed to giving it some default
  // colour.
  EXPECT_FALSE(frames[1].shape.line.has_value());
  EXPECT_EQ(frames[1].shape.h, 30);
}

TEST(TextBoxes, AChoiceThatDrawsNothingReadHereGivesWayToItsFallback) {
  DocxParts parts;
  parts.docRels = QStringLiteral(R"(<Relationship Id="img" Type="t" Target="media/p.png"/>)");
  // The two branches differ in width, 254000 EMU (20pt) for the chart and 508000 (40pt) for the
  // picture, so the width of the result tells which one was used.
  parts.body = para(QStringLiteral(
      R"(<w:r><mc:AlternateContent><mc:Choice Requires="cx"><w:drawing><wp:inline><wp:extent cx="254000" cy="254000"/>)"
      R"(<a:graphic><a:graphicData><cx:chart r:id="c1"/></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>)"
      R"(<mc:Fallback><w:drawing><wp:inline><wp:extent cx="508000" cy="254000"/><a:graphic><a:graphicData><pic:pic>)"
      R"(<pic:blipFill><a:blip r:embed="img"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>)"
      R"(</w:drawing></mc:Fallback></mc:AlternateContent></w:r>)"));
  const BuiltModel m = buildModel(parts);
  // Exactly one item means that the chart left nothing behind and the fallback was read once.
  ASSERT_EQ(m.m.vis.size(), 1u);
  EXPECT_EQ(m.m.vis[0].w, 40);
}

TEST(TextBoxes, APictureInABoxIsOneVisualItemAtItsPlaceInTheBox) {
  DocxParts parts;
  parts.body =
      para(run(QStringLiteral("a")) + alternateBox(para(run(QStringLiteral("b")) + PICTURE)));
  parts.docRels = QStringLiteral(R"(<Relationship Id="img" Type="t" Target="media/p.png"/>)");
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("a\nb\n"));
  ASSERT_EQ(m.m.vis.size(), 1u);
  // In "a\nb\n" the offsets are a 0, newline 1, b 2, newline 3. The picture follows "b", so it
  // sits at 3, the end of the box's paragraph, and adds no character to the text.
  EXPECT_EQ(m.m.vis[0].pos, 3);
}

TEST(TextBoxes, ThousandsAreEachReadOnce) {
  // These boxes are siblings, each in its own paragraph, so the count grows without adding nesting
  // depth.
  constexpr int COUNT = 3000;
  QString body;
  for (int k = 0; k < COUNT; ++k) {
    body += para(run(QStringLiteral("p")) + alternateBox(para(run(QStringLiteral("b")))));
  }
  const BuiltModel m = buildModel(body);
  EXPECT_EQ(m.m.text, QStringLiteral("p\nb\n").repeated(COUNT));
}

TEST(TextBoxes, NestedAsDeepAsAPartMayBeReadInOrder) {
  // Each VML box in a paragraph takes six levels of elements: w:p, w:r, w:pict, v:shape,
  // v:textbox, w:txbxContent; the document around the body takes two.
  const int depth = (limits::XML_MAX_DEPTH - 3) / 6;
  QString body = para(run(QStringLiteral("core")));
  QString text = QStringLiteral("core\n");
  // Builds from the inside out, so the last number is outermost. With a depth of 2 the text would
  // be "1\n0\ncore\n". The VML form is used because alternateBox would double the body on every
  // pass.
  for (int k = 0; k < depth; ++k) {
    body = para(run(QString::number(k)) + QStringLiteral("<w:r>") + vmlBox(body) +
                QStringLiteral("</w:r>"));
    // Prepending mirrors the wrapping: the new paragraph's own text comes before that of the box
    // it anchors.
    text = QString::number(k) + QLatin1Char('\n') + text;
  }
  EXPECT_EQ(buildModel(body).m.text, text);
}

} // namespace
} // namespace tessaro::test
