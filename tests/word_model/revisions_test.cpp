/*
 * Checks the text a document model shows when tracked changes are accepted and when they are
 * rejected. Small helpers build the insertion and deletion markup, buildModel reads a body in one
 * mode, and the tests compare the flat text. A paragraph mark that the chosen view drops has its
 * text carried forward into the next paragraph, and the last two tests look at which properties
 * survive that join.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Shared by all the revision markup below, so id, author and date cannot account for a difference
// between two cases.
const QString INS = QStringLiteral(R"(w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z")");

QString ins(const QString &content) {
  // One arg call fills both places in a single pass, so a percent marker inside the content would
  // be left as it is.
  return QStringLiteral("<w:ins %1>%2</w:ins>").arg(INS, content);
}
QString del(const QString &content) {
  return QStringLiteral("<w:del %1>%2</w:del>").arg(INS, content);
}
QString delRun(const QString &text) {
  return QStringLiteral(R"(<w:r><w:delText xml:space="preserve">%1</w:delText></w:r>)").arg(text);
}
// Inside the paragraph's own run properties, w:ins tracks the paragraph mark and not any text, so
// rejecting it removes the line end.
QString insertedMark() { return QStringLiteral("<w:rPr><w:ins %1/></w:rPr>").arg(INS); }
QString deletedMark() { return QStringLiteral("<w:rPr><w:del %1/></w:rPr>").arg(INS); }

struct ViewCase {
  const char *name;
  QString body;
  QString accept, reject;
};

class RevisionViews : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RevisionViews, ShowTheTextOfTheChosenView) {
  const ViewCase &c = GetParam();
  EXPECT_EQ(buildModel(c.body, RevisionMode::Accept).m.text, c.accept);
  EXPECT_EQ(buildModel(c.body, RevisionMode::Reject).m.text, c.reject);
}

// Each case gives the Accept text, then the Reject text. In the last one both marks in the table
// are deleted: on Accept, a is carried into the second cell and ab then leaves the table to join
// c.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevisionViews,
    ::testing::Values(
        ViewCase{"InsertedAndDeletedRuns", para(run("a ") + ins(run("b")) + del(delRun("c"))),
                 "a b\n", "a c\n"},
        ViewCase{"MovesCountAsTheirHalves",
                 para(run("a ") + QStringLiteral("<w:moveTo %1>%2</w:moveTo>").arg(INS, run("b")) +
                      QStringLiteral("<w:moveFrom %1>%2</w:moveFrom>").arg(INS, delRun("c"))),
                 "a b\n", "a c\n"},
        ViewCase{"InsertedThenDeletedTextIsInNeitherView",
                 para(run("a ") + ins(run("x") + del(delRun("y")))), "a x\n", "a \n"},
        ViewCase{
            "InsertedThenDeletedMarkIsInNeitherView",
            para(run("one"), QStringLiteral("<w:rPr><w:ins %1/><w:del %1/></w:rPr>").arg(INS)) +
                para(run("two")),
            "onetwo\n", "onetwo\n"},
        ViewCase{"InsertedMarkMergesWithNextWhenRejected",
                 para(run("one"), insertedMark()) + para(run("two")), "one\ntwo\n", "onetwo\n"},
        ViewCase{"DeletedMarkMergesWithNextWhenAccepted",
                 para(run("one"), deletedMark()) + para(run("two")), "onetwo\n", "one\ntwo\n"},
        ViewCase{"BlockLevelInsertionIsReadInBothViews", ins(para(run("kept"))), "kept\n",
                 "kept\n"},
        ViewCase{
            "CarryCrossesTableCells",
            QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc></w:tr></w:tbl>%3")
                .arg(para(run("a"), deletedMark()), para(run("b"), deletedMark()), para(run("c"))),
            "abc\n", "a\nb\nc\n"}),
    [](const auto &c) { return std::string(c.param.name); });

TEST(RevisionViews, MergedParagraphTakesTheSecondOnesPropertiesAndLabel) {
  DocxParts parts;
  parts.numbering = QStringLiteral(
      R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
  // The two paragraphs differ in alignment and numbering, so the result shows whose properties
  // won.
  parts.body =
      para(run("first"), QStringLiteral(R"(<w:jc w:val="right"/>)") + insertedMark()) +
      para(
          run("second"),
          QStringLiteral(
              R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:jc w:val="center"/>)"));
  const BuiltModel rejected = buildModel(parts, RevisionMode::Reject);
  ASSERT_EQ(rejected.word().blocks.size(), 1u);
  const auto &merged = std::get<ParagraphBlock>(rejected.word().blocks[0]);
  EXPECT_EQ(merged.p.jc, QStringLiteral("center"));
  EXPECT_EQ(merged.label, QStringLiteral("1."));
  EXPECT_EQ(rejected.m.text, QStringLiteral("1. firstsecond\n"));
  // The label and its space fill offsets 0 to 2, so first starts at 3 and, being five characters
  // long, puts second at 8.
  ASSERT_EQ(merged.pieces.size(), 2u);
  EXPECT_EQ(merged.pieces[0].s, 3);
  EXPECT_EQ(merged.pieces[1].s, 8);
}

TEST(RevisionViews, CarriedTextAtTheEndOfAPartBecomesAPlainLastParagraph) {
  DocxParts parts;
  parts.styles = QStringLiteral(
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:styleId="Big"><w:rPr><w:sz w:val="40"/></w:rPr></w:style>)");
  parts.body = para(run("tail"), QStringLiteral(R"(<w:pStyle w:val="Big"/><w:jc w:val="right"/>)") +
                                     deletedMark());
  const BuiltModel m = buildModel(parts, RevisionMode::Accept);
  ASSERT_EQ(m.word().blocks.size(), 1u);
  const auto &last = std::get<ParagraphBlock>(m.word().blocks[0]);
  // No paragraph follows to take the text, so it gets a new one with default properties. The
  // alignment and the Big style of the lost paragraph are gone, which is why the base size is 24
  // and not 40.
  EXPECT_EQ(last.p, ParaProps{});
  EXPECT_EQ(last.base, m.word().defR);
  EXPECT_EQ(last.base.sz, 24);
  ASSERT_EQ(last.pieces.size(), 1u);
  EXPECT_EQ(last.pieces[0].r.sz, 40); // the text keeps its own formatting
  EXPECT_EQ(m.m.text, QStringLiteral("tail\n"));
}

} // namespace
} // namespace tessaro::test
