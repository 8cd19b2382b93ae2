/*
 * Checks how a whole package is put together: headers, body and footers in one text, tables with
 * spans and merges, containers around blocks, page setup, and the main part's namespace. Most
 * tests fill a DocxParts with a body, relationships and extra parts, then compare the flat text
 * and the block tree that buildModel returns. The last two replace the main part itself and call
 * the loader directly, because the namespace on the root element is what they vary.
 */
#include "core/limits.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The namespace text follows the tag name with nothing between them, so the constant has to begin
// with a space.
QString part(const char *root, const QString &content) {
  return QStringLiteral("<w:%1%2>%3</w:%1>")
      .arg(QLatin1String(root), QString::fromLatin1(WORD_NAMESPACES), content);
}

// The type is only the last word of the relationship address, such as header, footer or image.
QString rel(const char *id, const char *type, const char *target) {
  return QStringLiteral(
             R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2" Target="%3"/>)")
      .arg(QLatin1String(id), QLatin1String(type), QLatin1String(target));
}

TEST(Structure, HeaderBodyAndFooterStandOnceInTheText) {
  DocxParts parts;
  parts.body = para(run("A")) + para(run("B")) +
               QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/>)"
                              R"(<w:footerReference w:type="default" r:id="rF"/></w:sectPr>)");
  // The document's relationships also define rP, with another target, so looking the picture up in
  // the wrong place would give DOC and fail the last check.
  parts.docRels = rel("rH", "header", "header1.xml") + rel("rF", "footer", "footer1.xml") +
                  rel("rP", "image", "media/h.png");
  parts.extra = {
      {QStringLiteral("word/header1.xml"),
       part(
           "hdr",
           para(
               run("H") +
               QStringLiteral(
                   R"(<w:r><w:drawing><wp:inline><wp:extent cx="25400" cy="25400"/><a:blip r:embed="rP"/></wp:inline></w:drawing></w:r>)")))
           .toUtf8()},
      {QStringLiteral("word/_rels/header1.xml.rels"),
       QStringLiteral(
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%1</Relationships>)")
           .arg(rel("rP", "image", "media/own.png"))
           .toUtf8()},
      {QStringLiteral("word/media/own.png"), QByteArray("OWN")},
      {QStringLiteral("word/media/h.png"), QByteArray("DOC")},
      {QStringLiteral("word/footer1.xml"), part("ftr", para(run("F"))).toUtf8()}};
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("H\nA\nB\nF\n"));
  ASSERT_EQ(m.word().head.size(), 1u);
  EXPECT_EQ(m.word().foot.size(), 1u);
  // The header's pictures are looked up in the header's own relationships.
  const auto &headPieces = std::get<ParagraphBlock>(m.word().head[0]).pieces;
  // The picture is the second piece, after the text H.
  EXPECT_EQ(headPieces.at(1).img->src->bytes, QByteArray("OWN"));
}

TEST(Structure, TablesAreReadRowByRowWithSpansAndMerges) {
  // The second row asks for a span far beyond any integer, and its w:vMerge without a value
  // continues the merge begun by restart above. The last cell has no paragraph at all.
  const QString body =
      QStringLiteral("<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge "
                     "w:val=\"restart\"/></w:tcPr>%1</w:tc>"
                     "<w:tc>%2</w:tc></w:tr>"
                     "<w:tr><w:tc><w:tcPr><w:gridSpan "
                     "w:val=\"1e300\"/><w:vMerge/></w:tcPr>%3</w:tc><w:tc/></w:tr></w:tbl>%4")
          .arg(para(run("a")), para({}) + para(run("b")), para(run("c")), para(run("after")));
  const BuiltModel m = buildModel(body);
  // The empty paragraph before b still makes a line, while the empty cell after c makes none.
  EXPECT_EQ(m.m.text, QStringLiteral("a\n\nb\nc\nafter\n"));
  const auto &table = std::get<TableBlock>(m.word().blocks.at(0));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][0].span, 2);
  EXPECT_FALSE(table.rows[0][0].cont);
  EXPECT_EQ(table.rows[0][1].span, 1);
  EXPECT_TRUE(table.rows[1][0].cont);
  // A cell that continues a merge keeps its own content in the model, so c is in the text too.
  EXPECT_EQ(table.rows[1][0].blocks.size(), 1u);
  // Too large a span is cut to the limit instead of being refused or overflowing.
  EXPECT_EQ(table.rows[1][0].span, limits::TABLE_MAX_SPAN);
  EXPECT_TRUE(table.rows[1][1].blocks.empty());
}

TEST(Structure, ContainersAreReadThroughAndTheRestSkipped) {
  // A content control and custom XML are read through, but the paragraph inside the deletion is
  // left out, and the bookmark gives no block.
  const QString body =
      QStringLiteral("<w:sdt><w:sdtPr/><w:sdtContent>%1</w:sdtContent></w:sdt>"
                     "<w:customXml w:element=\"x\">%2</w:customXml>"
                     "<w:del w:id=\"1\" w:author=\"A\">%3</w:del><w:bookmarkStart w:id=\"0\"/>%4")
          .arg(para(run("s")), para(run("c")), para(run("d")), para(run("e")));
  EXPECT_EQ(buildModel(body).m.text, QStringLiteral("s\nc\ne\n"));
}

TEST(Structure, RowsAndCellsInContentControlsAreRead) {
  const QString cell = QStringLiteral("<w:tc>%1</w:tc>");
  // The wrappers stand at two levels: custom XML and a content control around single cells, and
  // another content control around a whole row. None of them may add or lose a row or cell.
  const QString body =
      QStringLiteral("<w:tbl><w:tr>%1<w:customXml w:element=\"c\">%2</w:customXml></w:tr>"
                     "<w:sdt><w:sdtPr/><w:sdtContent><w:tr><w:sdt><w:sdtContent>%3</w:sdtContent>"
                     "</w:sdt></w:tr></w:sdtContent></w:sdt></w:tbl>")
          .arg(cell.arg(para(run("a"))), cell.arg(para(run("b"))), cell.arg(para(run("c"))));
  const BuiltModel m = buildModel(body);
  EXPECT_EQ(m.m.text, QStringLiteral("a\nb\nc\n"));
  const auto &table = std::get<TableBlock>(m.word().blocks.at(0));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].size(), 2u);
  EXPECT_EQ(table.rows[1].size(), 1u);
}

TEST(Structure, PageSetupComesFromTheLastSection) {
  const BuiltModel plain = buildModel(para(run("x")));
  const PageSetup a4;
  // Without section properties the page is A4, 11906 by 16838, in twips of 1440 to the inch.
  EXPECT_EQ(plain.word().page.w, 11906);
  EXPECT_EQ(plain.word().page.h, 16838);
  EXPECT_EQ(plain.word().page.top, 1440);
  EXPECT_EQ(plain.word().page.header, 720);

  const BuiltModel set = buildModel(
      para(run("x")) +
      QStringLiteral(
          R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>)"
          R"(<w:pgMar w:top="-1000" w:bottom="800" w:start="500" w:end="600" w:header="400"/></w:sectPr>)"));
  // The negative top margin is stored as its absolute value, and start and end are read as left
  // and right. The footer distance is not given, so it keeps the default.
  const PageSetup &p = set.word().page;
  EXPECT_EQ(p.w, 12240);
  EXPECT_EQ(p.h, 15840);
  EXPECT_EQ(p.top, 1000);
  EXPECT_EQ(p.bottom, 800);
  EXPECT_EQ(p.left, 500);
  EXPECT_EQ(p.right, 600);
  EXPECT_EQ(p.header, 400);
  EXPECT_EQ(p.footer, a4.footer);
}

TEST(Structure, HeadersAndFootersOfEverySectionAreComparedOnce) {
  DocxParts parts;
  // One arg call fills both places, so the header and footer of a section always share a number.
  const QString refs = QStringLiteral(R"(<w:headerReference w:type="default" r:id="h%1"/>)"
                                      R"(<w:footerReference w:type="default" r:id="f%1"/>)");
  // Sections 1 and 3 share header 1; the last section's parts are the ones drawn.
  parts.body = para(run("s1"), QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(refs.arg(1))) +
               para(run("s2"), QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(refs.arg(2))) +
               para(run("s3"), QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(refs.arg(1))) +
               para(run("last")) + QStringLiteral("<w:sectPr>%1</w:sectPr>").arg(refs.arg(3));
  for (const char *n : {"1", "2", "3"}) {
    // The joined names are temporaries that live until the end of the whole statement, long enough
    // for rel to copy the characters.
    parts.docRels += rel((QByteArray("h") + n).constData(), "header",
                         (QByteArray("header") + n + ".xml").constData()) +
                     rel((QByteArray("f") + n).constData(), "footer",
                         (QByteArray("footer") + n + ".xml").constData());
    parts.extra.emplace_back(
        QStringLiteral("word/header%1.xml").arg(QLatin1String(n)),
        part("hdr", para(run(QStringLiteral("H") + QLatin1String(n)))).toUtf8());
    parts.extra.emplace_back(
        QStringLiteral("word/footer%1.xml").arg(QLatin1String(n)),
        part("ftr", para(run(QStringLiteral("F") + QLatin1String(n)))).toUtf8());
  }
  const BuiltModel m = buildModel(parts);
  // Every header comes before the body and every footer after it, each in the order of its first
  // use, so the shared header 1 stands only once although two sections name it.
  EXPECT_EQ(m.m.text, QStringLiteral("H1\nH2\nH3\ns1\ns2\ns3\nlast\nF1\nF2\nF3\n"));
  ASSERT_EQ(m.word().head.size(), 1u);
  EXPECT_EQ(std::get<ParagraphBlock>(m.word().head[0]).pieces[0].text, QStringLiteral("H3"));
  EXPECT_EQ(std::get<ParagraphBlock>(m.word().foot[0]).pieces[0].text, QStringLiteral("F3"));
  // Parts 1 and 2 are kept apart from the drawn one: they belong to the text but not to the page.
  EXPECT_EQ(m.word().otherHeads.size(), 2u);
  EXPECT_EQ(m.word().otherFeet.size(), 2u);
}

// Takes the parts of an empty document and swaps only the main one, so that a test controls its
// root element. If no part had that name, the package would come out unchanged.
QByteArray withMainPart(const QByteArray &doc) {
  std::vector<std::pair<QString, QByteArray>> files = docxParts(DocxParts{});
  for (auto &[name, content] : files) {
    if (name == QLatin1String("word/document.xml")) {
      content = doc;
    }
  }
  return buildDocx(files);
}

TEST(Structure, AStrictBodyReadsWithItsUnits) {
  // Strict documents use another namespace and may write lengths with units, where the usual form
  // has bare numbers.
  const QByteArray doc = QByteArray(
      R"(<?xml version="1.0"?><w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body>)"
      R"(<w:p><w:pPr><w:ind w:left="0.5in"/><w:spacing w:after="6pt"/></w:pPr><w:r><w:rPr><w:sz w:val="12pt"/></w:rPr><w:t>x</w:t></w:r></w:p>)"
      R"(<w:sectPr><w:pgSz w:w="8.5in" w:h="11in"/><w:pgMar w:top="2.54cm" w:bottom="1in" w:left="72pt" w:right="1in"/></w:sectPr>)"
      R"(</w:body></w:document>)");
  const auto pkg = loadDocx(withMainPart(doc));
  const DocumentModel m = buildDocxModel(*pkg, RevisionMode::Accept);
  EXPECT_EQ(m.text, QStringLiteral("x\n"));
  const ParagraphBlock &p = std::get<ParagraphBlock>(m.word->blocks.at(0));
  // Lengths become twips: 0.5in is 720 and 6pt is 120. The font size becomes half-points, so 12pt
  // is 24.
  EXPECT_EQ(p.p.indL, 720);
  EXPECT_EQ(p.p.after, 120);
  EXPECT_EQ(p.pieces.at(0).r.sz, 24);
  EXPECT_EQ(m.word->page.w, 12240);
  EXPECT_EQ(m.word->page.h, 15840);
  // 2.54cm and 72pt are both one inch, so both margins come out as 1440.
  EXPECT_EQ(m.word->page.top, 1440);
  EXPECT_EQ(m.word->page.left, 1440);
}

TEST(Structure, ABodyInAnotherNamespaceIsRefusedNotReadAsEmpty) {
  // The prefix is the usual w, but it is bound to another namespace, and the namespace decides.
  // The error has to come while loading, before a model exists, so that the text is not silently
  // lost.
  EXPECT_THROW(
      loadDocx(withMainPart(QByteArray(
          R"(<w:document xmlns:w="urn:other"><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>)"))),
      UserError);
}

} // namespace
} // namespace tessaro::test
