/*
 * Checks how drawings and VML shapes become picture pieces and visual items, and how floating ones
 * get their anchor. The first tests build a whole package and compare two views of the result: the
 * flat list of visual items, placed by text offset, and the pieces of the paragraph. For that, the
 * relationship id in the picture's XML, the one in docRels and the media part's path must agree.
 * The later tests skip the package and call the anchor and length readers directly on small pieces
 * of XML or style text. Expected sizes are in points, at 12700 EMU to the point.
 */
#include "model_fixture.h"
#include "word/docx_pictures.h"
#include "word/xml_access.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Extents are given in EMU, so 127000 by 254000 is a box of 10 by 20 points. The rid must match an
// imageRel for the picture to have data, and descr is what the model reports as alternative text.
QString inlinePicture(const QString &rid, long long cx, long long cy, const QString &descr = {}) {
  return QStringLiteral(
             R"(<w:r><w:drawing><wp:inline><wp:extent cx="%2" cy="%3"/><wp:docPr id="1" name="p" descr="%4"/>)"
             R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed="%1"/></pic:blipFill></pic:pic>)"
             R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)")
      .arg(rid)
      .arg(cx)
      .arg(cy)
      .arg(descr);
}

// The target is relative to the word folder: "media/a.png" is found in the part word/media/a.png,
// the name the tests give when they add the bytes.
QString imageRel(const char *id, const char *target) {
  return QStringLiteral(
             R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="%2"/>)")
      .arg(QLatin1String(id), QLatin1String(target));
}

// A picture adds no character to the text, so its offset is that of whatever comes next. The first
// sits after "ab" at 2, and the second after "c" at 3, where the line break is. The last is 6350 /
// 12700 = 0.5 points wide and leaves neither an item nor a piece, although it is 100 points high.
TEST(Pictures, AreVisualItemsAtTheOffsetOfTheFollowingCharacter) {
  DocxParts parts;
  parts.docRels = imageRel("rP", "media/a.png") + imageRel("rE", "media/b.emf");
  parts.extra.emplace_back(QStringLiteral("word/media/a.png"), QByteArray("PNGDATA"));
  parts.extra.emplace_back(QStringLiteral("word/media/b.emf"), QByteArray("EMF"));
  parts.body = para(run("ab") + inlinePicture("rP", 127000, 254000, "A cat") + run("c") +
                    inlinePicture("rE", 25400, 25400) + inlinePicture("rP", 6350, 1270000));
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("abc\n"));
  ASSERT_EQ(m.m.vis.size(), 2u); // the 0.5-point-wide one is dropped
  EXPECT_EQ(m.m.vis[0].kind, VisualKind::Image);
  EXPECT_EQ(m.m.vis[0].pos, 2);
  EXPECT_EQ(m.m.vis[0].w, 10);
  EXPECT_EQ(m.m.vis[0].h, 20);
  EXPECT_EQ(m.m.vis[0].alt, QStringLiteral("A cat"));
  EXPECT_EQ(m.m.vis[1].pos, 3);
  EXPECT_EQ(m.m.vis[1].vi, 1);
  // The pieces are "ab", a picture, "c" and a picture. A picture piece's vi is its index in the
  // list of visual items, which ties the two views together.
  const auto &pieces = std::get<ParagraphBlock>(m.word().blocks[0]).pieces;
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[1].img->src->bytes, QByteArray("PNGDATA"));
  EXPECT_FALSE(pieces[3].img->src.has_value()); // .emf: still a piece, without data
  EXPECT_EQ(pieces[3].vi, 1);
  // An inline picture sits in the line like a character, so it has no anchor.
  EXPECT_FALSE(pieces[1].img->anchor.has_value());
}

// An external relationship leaves src empty, but the piece stays with the size from its extent, so
// the layout keeps room for it. The target names a local file on purpose: a document must not be
// able to pull one in.
TEST(Pictures, ALinkedPictureKeepsItsBoxWithoutBeingFetched) {
  DocxParts parts;
  parts.docRels = QStringLiteral(
      R"(<Relationship Id="rL" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
      R"(Target="file:///etc/passwd" TargetMode="External"/>)");
  QString linked = inlinePicture(QStringLiteral("rL"), 127000, 254000);
  // The helper writes an embedded picture; renaming the attribute makes it a linked one.
  linked.replace(QStringLiteral("r:embed"), QStringLiteral("r:link"));
  parts.body = para(run("ab") + linked);
  const BuiltModel m = buildModel(parts);
  const auto &pieces = std::get<ParagraphBlock>(m.word().blocks[0]).pieces;
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_TRUE(pieces[1].img);
  EXPECT_FALSE(pieces[1].img->src.has_value());
  EXPECT_EQ(pieces[1].img->w, 10);
  EXPECT_EQ(pieces[1].img->h, 20);
}

TEST(Pictures, FloatingGroupedVmlAndAlternatePictures) {
  DocxParts parts;
  parts.docRels = imageRel("rP", "media/a.png");
  parts.extra.emplace_back(QStringLiteral("word/media/a.png"), QByteArray("PNG"));
  // Two pictures in one group share a single anchor. They are expected to give one piece, with the
  // size of the anchor's extent and the bytes of the first picture; the second one's id has no
  // relationship.
  const QString anchored = QStringLiteral(
      R"(<w:r><w:drawing><wp:anchor behindDoc="1"><wp:positionH relativeFrom="column"><wp:posOffset>127000</wp:posOffset></wp:positionH>)"
      R"(<wp:positionV relativeFrom="page"><wp:align>top</wp:align></wp:positionV><wp:extent cx="1270000" cy="635000"/>)"
      R"(<a:graphic><a:graphicData><wpg:wgp xmlns:wpg="x"><pic:pic><pic:blipFill><a:blip r:embed="rP"/></pic:blipFill></pic:pic>)"
      R"(<pic:pic><pic:blipFill><a:blip r:embed="rOther"/></pic:blipFill></pic:pic></wpg:wgp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)");
  // The space after "height:" is deliberate, as style values may be written with one.
  const QString vml = QStringLiteral(
      R"(<w:r><w:pict><v:shape style="position:absolute;width:2in;height: 36pt"><v:imagedata r:id="rP"/></v:shape></w:pict></w:r>)");
  const QString alternate =
      QStringLiteral(
          R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps">%1</mc:Choice><mc:Fallback><w:pict><v:shape style="width:5pt;height:5pt"><v:imagedata r:id="rP"/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)")
          .arg(QStringLiteral(
              R"(<w:drawing><wp:inline><wp:extent cx="254000" cy="254000"/><a:blip r:embed="rP"/></wp:inline></w:drawing>)"));
  // A shape without an image has an extent too, but must not count as a picture.
  const QString shape = QStringLiteral(
      R"(<w:r><w:drawing><wp:inline><wp:extent cx="254000" cy="254000"/><wps:wsp xmlns:wps="y"/></wp:inline></w:drawing></w:r>)");
  parts.body = para(anchored + vml + alternate + shape);
  const BuiltModel m = buildModel(parts);
  // One item each for the group, the VML shape and the alternate content. Reading both Choice and
  // Fallback, or the plain shape, would give four or more.
  ASSERT_EQ(m.m.vis.size(), 3u);
  const auto &pieces = std::get<ParagraphBlock>(m.word().blocks[0]).pieces;
  const PicturePiece &group = *pieces[0].img;
  EXPECT_EQ(group.w, 100);
  EXPECT_EQ(group.h, 50);
  EXPECT_EQ(group.src->bytes, QByteArray("PNG"));
  ASSERT_TRUE(group.anchor.has_value());
  EXPECT_TRUE(group.anchor->behind);
  EXPECT_EQ(group.anchor->h->from, AnchorFrom::Column);
  EXPECT_EQ(group.anchor->h->off, 10);
  EXPECT_EQ(group.anchor->v->from, AnchorFrom::Page);
  EXPECT_EQ(group.anchor->v->align, AnchorAlign::Start);
  // A position given by alignment has no offset, so it stays 0.
  EXPECT_EQ(group.anchor->v->off, 0);
  EXPECT_EQ(pieces[1].img->w, 144);
  EXPECT_EQ(pieces[1].img->h, 36);
  EXPECT_EQ(pieces[2].img->w, 20); // the Choice, not the Fallback
}

// The picture of one run whose drawing or pict element is `el`.
std::optional<PictureAnchor> anchorOf(const QString &el) {
  // The element must follow the opening tag directly, because the run's first child is what
  // readAnchor gets. The wrapper declares the prefixes used by the cases.
  const XmlDoc doc = xml(QStringLiteral(
                             R"(<w:r xmlns:w="w" xmlns:wp="wp" xmlns:wp14="wp14" xmlns:v="v" )"
                             R"(xmlns:w10="w10">%1</w:r>)")
                             .arg(el));
  return readAnchor(doc->document_element().first_child());
}

TEST(Pictures, AnchorsGiveTheirReferenceOffsetAndWrapping) {
  // The placeholders are, in order, the behindDoc flag, the horizontal reference, the content of
  // positionH and the wrap element. The four distances are 1, 2, 3 and 4 points for top, bottom,
  // left and right, so that a mix-up between sides shows.
  const QString drawing = QStringLiteral(
      R"(<w:drawing><wp:anchor behindDoc="%1" distT="12700" distB="25400" distL="38100" distR="50800">)"
      R"(<wp:positionH relativeFrom="%2">%3</wp:positionH><wp:positionV relativeFrom="paragraph">)"
      R"(<wp:posOffset>-127000</wp:posOffset></wp:positionV><wp:extent cx="12700" cy="12700"/>%4)"
      R"(</wp:anchor></w:drawing>)");
  struct Case {
    QString el;
    AnchorFrom h;
    std::optional<AnchorAlign> align;
    std::optional<double> share;
    WrapKind wrap;
    WrapSide side;
    bool behind;
  };
  // "inside" reads as Start, and wrapThrough as Tight. A percentage offset is in thousandths of a
  // percent, so 25000 is a share of 0.25. Wraps that carry no wrapText report both sides.
  const Case cases[] = {
      {drawing.arg("0", "margin", "<wp:align>right</wp:align>", "<wp:wrapSquare wrapText=\"largest\"/>"),
       AnchorFrom::Margin, AnchorAlign::End, {}, WrapKind::Square, WrapSide::Largest, false},
      {drawing.arg("0", "page", "<wp:posOffset>0</wp:posOffset><wp14:pctPosHOffset>25000</wp14:pctPosHOffset>",
                   "<wp:wrapTight wrapText=\"left\"/>"),
       AnchorFrom::Page, {}, 0.25, WrapKind::Tight, WrapSide::Left, false},
      {drawing.arg("0", "leftMargin", "<wp:align>inside</wp:align>", "<wp:wrapThrough wrapText=\"right\"/>"),
       AnchorFrom::LeftMargin, AnchorAlign::Start, {}, WrapKind::Tight, WrapSide::Right, false},
      {drawing.arg("0", "character", "<wp:align>center</wp:align>", "<wp:wrapTopAndBottom/>"),
       AnchorFrom::Character, AnchorAlign::Center, {}, WrapKind::TopAndBottom, WrapSide::Both, false},
      {drawing.arg("1", "column", "<wp:posOffset>127000</wp:posOffset>", "<wp:wrapNone/>"),
       AnchorFrom::Column, {}, {}, WrapKind::None, WrapSide::Both, true},
  };
  for (const Case &c : cases) {
    const std::optional<PictureAnchor> a = anchorOf(c.el);
    ASSERT_TRUE(a.has_value()) << c.el.toStdString();
    EXPECT_EQ(a->h->from, c.h) << c.el.toStdString();
    EXPECT_EQ(a->h->align, c.align) << c.el.toStdString();
    EXPECT_EQ(a->h->share, c.share) << c.el.toStdString();
    EXPECT_EQ(a->v->from, AnchorFrom::Paragraph);
    EXPECT_EQ(a->v->off, -10);
    EXPECT_EQ(a->wrap, c.wrap) << c.el.toStdString();
    EXPECT_EQ(a->side, c.side) << c.el.toStdString();
    EXPECT_EQ(a->behind, c.behind) << c.el.toStdString();
    EXPECT_EQ(a->distT, 1);
    EXPECT_EQ(a->distB, 2);
    EXPECT_EQ(a->distL, 3);
    EXPECT_EQ(a->distR, 4);
  }

  // VML: its style's margins and relative references, its w10:wrap, z-index under the text.
  const std::optional<PictureAnchor> vml = anchorOf(QStringLiteral(
      R"(<w:pict><v:shape style="position:absolute;margin-left:-96.45pt;margin-top:2in;width:10pt;)"
      R"(height:10pt;mso-position-horizontal-relative:page;mso-position-vertical:bottom;)"
      R"(mso-position-vertical-relative:margin"><w10:wrap type="square" side="left"/></v:shape></w:pict>)"));
  ASSERT_TRUE(vml.has_value());
  EXPECT_EQ(vml->h->from, AnchorFrom::Page);
  EXPECT_NEAR(vml->h->off, -96.45, 1e-9);
  EXPECT_EQ(vml->v->from, AnchorFrom::Margin);
  EXPECT_EQ(vml->v->align, AnchorAlign::End);
  // The top margin of 2in is 144 points and is kept beside the bottom alignment, unlike the
  // drawing above, whose alignment came with no offset.
  EXPECT_EQ(vml->v->off, 144);
  EXPECT_EQ(vml->wrap, WrapKind::Square);
  EXPECT_EQ(vml->side, WrapSide::Left);
  const std::optional<PictureAnchor> under = anchorOf(QStringLiteral(
      R"(<w:pict><v:shape style="position:absolute;z-index:-3;width:10pt;height:10pt"/></w:pict>)"));
  ASSERT_TRUE(under.has_value());
  // A negative z-index alone puts the shape behind the text. With no relative references in the
  // style, the position falls back to column and paragraph.
  EXPECT_TRUE(under->behind);
  EXPECT_EQ(under->h->from, AnchorFrom::Column);
  EXPECT_EQ(under->v->from, AnchorFrom::Paragraph);
  // Inline drawings and VML shapes in the line do not float.
  EXPECT_FALSE(anchorOf(QStringLiteral(R"(<w:drawing><wp:inline><wp:extent cx="1" cy="1"/></wp:inline></w:drawing>)")));
  // It is position:absolute that makes a VML shape float; a size alone does not.
  EXPECT_FALSE(anchorOf(QStringLiteral(R"(<w:pict><v:shape style="width:10pt;height:10pt"/></w:pict>)")));
}

// A length without a unit is in points, a pixel is 0.75 points and Q is a quarter of a millimetre.
// Property names must match whole, so mso-width-percent is not read as width, and "auto" gives 0
// rather than the next property's value. A missing property also gives 0.
TEST(Pictures, VmlLengthsReadTheirUnits) {
  const std::tuple<const char *, const char *, double> cases[] = {
      {"width:2in", "width", 144},
      {"width: 10px", "width", 7.5},
      {"height:3.5", "height", 3.5},
      {"width:2.54cm", "width", 72},
      {"width:25.4mm", "width", 72},
      {"width:0.9cm", "width", 0.9 * 72 / 2.54},
      {"width:1pc", "width", 12},
      {"width:4Q", "width", 72 / 25.4},
      {"width:2em", "width", 2}, // relative units have no size here: read as points
      {"height:auto;width:4pt", "height", 0},
      {"mso-width-percent:0;width:7pt", "width", 7},
      {"", "width", 0}};
  for (const auto &[style, name, points] : cases) {
    EXPECT_NEAR(vmlLength(style, name), points, 1e-9) << style;
  }
}

} // namespace
} // namespace tessaro::test
