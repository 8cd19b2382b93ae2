/*
 * Builds small numbering definitions and checks the label that each paragraph gets from them.
 * Paragraphs refer to a w:num, which points to an abstract list holding the levels; counters
 * belong to that abstract list, so several numbers can advance the same ones. The helpers write
 * the XML, the shared fixture builds the model, and the tests compare its labels in reading order,
 * then their formatting, limits and place in the text.
 */
#include "core/limits.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Each level carries the same indent and a bold label, which lets a test tell level formatting
// from the paragraph's own.
QString level(int ilvl, const QString &fmt, const QString &text, int start = 1) {
  // Concatenated, since the level text itself holds %-placeholders.
  return QStringLiteral(R"(<w:lvl w:ilvl=")") + QString::number(ilvl) +
         QStringLiteral(R"("><w:start w:val=")") + QString::number(start) +
         QStringLiteral(R"("/><w:numFmt w:val=")") + fmt +
         QStringLiteral(R"("/><w:lvlText w:val=")") + text +
         QStringLiteral(
             R"("/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>)");
}

// Puts the numbering directly on the paragraph. `ilvl` counts from 0, while the placeholders in a
// level's text count from 1, so %1 is level 0.
QString item(const QString &text, int numId, int ilvl = 0) {
  return para(run(text),
              QStringLiteral(R"(<w:numPr><w:ilvl w:val="%1"/><w:numId w:val="%2"/></w:numPr>)")
                  .arg(ilvl)
                  .arg(numId));
}

// Keeps an empty entry for a paragraph without a label, so positions match the paragraphs of the
// body.
std::vector<std::optional<QString>> labels(const BuiltModel &m) {
  std::vector<std::optional<QString>> out;
  for (const ParagraphBlock *p : paragraphs(m.word().blocks)) {
    out.push_back(p->label);
  }
  return out;
}

using Labels = std::vector<std::optional<QString>>;
// An abstract list alone numbers nothing: each test appends a w:num that points to it.
const QString OUTLINE = QStringLiteral("<w:abstractNum w:abstractNumId=\"0\">") +
                        level(0, "decimal", "%1.") + level(1, "lowerLetter", "%1.%2") +
                        QStringLiteral("</w:abstractNum>");

TEST(NumberingLabels, DeeperLevelsRestartUnderTheirParent) {
  DocxParts parts;
  parts.numbering = OUTLINE + R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  // The second item at level 0 moves its counter to 2 and makes level 1 start over, so "e" is 2.a
  // and not 2.c.
  parts.body =
      item("a", 1, 0) + item("b", 1, 1) + item("c", 1, 1) + item("d", 1, 0) + item("e", 1, 1);
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(labels(m), (Labels{"1.", "1.a", "1.b", "2.", "2.a"}));
  const auto &first = *paragraphs(m.word().blocks)[0];
  EXPECT_EQ(first.suff, QStringLiteral("tab"));
  // The level's bold goes to the label's run formatting and leaves the paragraph's base formatting
  // unset.
  EXPECT_EQ(first.labelR->b, true);
  EXPECT_EQ(first.base.b, std::nullopt);
  EXPECT_EQ(first.p.indL, 720); // the level's indent under direct formatting
  EXPECT_EQ(first.p.numId, QStringLiteral("1"));
}

TEST(NumberingLabels, NumIdsOfOneListShareCountersAndApplyAStartOverrideOnce) {
  DocxParts parts;
  parts.numbering =
      OUTLINE + R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
                R"(<w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>)"
                R"(<w:num w:numId="3"><w:abstractNumId w:val="0"/>)"
                R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride></w:num>)";
  // "b" continues at 2 through another number of the same list. "c" jumps to 5 by the override,
  // "d" counts on to 6 because the override is spent, and "e" gets 7 from the shared counter.
  parts.body = item("a", 1) + item("b", 2) + item("c", 3) + item("d", 3) + item("e", 1);
  EXPECT_EQ(labels(buildModel(parts)), (Labels{"1.", "2.", "5.", "6.", "7."}));
}

TEST(NumberingLabels, LabelsAreTheirLevelsText) {
  DocxParts parts;
  parts.numbering = QStringLiteral("<w:abstractNum w:abstractNumId=\"0\">") +
                    level(0, "bullet", QChar(0xF0B7)) + level(1, "upperRoman", "(%2)", 4) +
                    level(2, "decimal", "") + level(3, "decimal", "%9%1-") +
                    QStringLiteral("</w:abstractNum>") +
                    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  parts.body = item("a", 1, 0) + item("b", 1, 1) + item("c", 1, 2) + item("d", 1, 3) +
               item("e", 1, 7) +
               para(run("f"), R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="0"/></w:numPr>)") +
               item("g", 1, 1);
  const BuiltModel m = buildModel(parts);
  // An empty level text advances its counter but gives no label; %9 names an undefined level and
  // %1 a bullet level, counted in decimal; level 7 is not defined and numId 0 switches numbering
  // off: no label, no count.
  EXPECT_EQ(labels(m), (Labels{QStringLiteral("\u2022"), "(IV)", std::nullopt, "1-", std::nullopt,
                               std::nullopt, "(V)"}));
  const auto paras = paragraphs(m.word().blocks);
  EXPECT_TRUE(paras[2]->labelR.has_value()); // the level applies even without a label
  EXPECT_FALSE(paras[4]->labelR.has_value());
}

TEST(NumberingLabels, AreCutAtTheLabelLimit) {
  DocxParts parts;
  parts.numbering = QStringLiteral("<w:abstractNum w:abstractNumId=\"0\">") +
                    level(0, "decimal", QStringLiteral("%1").repeated(2000)) +
                    level(1, "bullet", QStringLiteral("x").repeated(2000)) +
                    QStringLiteral("</w:abstractNum>") +
                    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  parts.body = item("a", 1, 0) + item("b", 1, 1);
  const BuiltModel m = buildModel(parts);
  for (const ParagraphBlock *p : paragraphs(m.word().blocks)) {
    EXPECT_EQ(p->label->size(), limits::NUM_LABEL_MAX_CHARS);
  }
}

TEST(NumberingLabels, StyleNumbersItsParagraphsAndDirectIlvlPicksTheLevel) {
  DocxParts parts;
  parts.numbering = OUTLINE + R"(<w:num w:numId="4"><w:abstractNumId w:val="0"/></w:num>)";
  // The style names a list but no level, which means level 0. The second paragraph gives only a
  // level and takes the list from the style, so the two sources are merged field by field.
  parts.styles = QStringLiteral(
      R"(<w:style w:type="paragraph" w:styleId="List"><w:pPr><w:numPr><w:numId w:val="4"/></w:numPr></w:pPr></w:style>)");
  parts.body = para(run("a"), R"(<w:pStyle w:val="List"/>)") +
               para(run("b"), R"(<w:pStyle w:val="List"/><w:numPr><w:ilvl w:val="1"/></w:numPr>)");
  EXPECT_EQ(labels(buildModel(parts)), (Labels{"1.", "1.a"}));
}

TEST(NumberingLabels, LabelStandsInTheTextBeforeTheParagraph) {
  DocxParts parts;
  parts.numbering = OUTLINE + R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  parts.body = para(run("x")) + item("Intro", 1);
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("x\n1. Intro\n"));
  const auto &p = *paragraphs(m.word().blocks)[1];
  // "x" and its line break fill offsets 0 and 1, and the label "1." covers 2 up to but not
  // including 4. The space at 4 belongs to neither label nor content, which starts at 5.
  EXPECT_EQ(p.ls, 2);
  EXPECT_EQ(p.le, 4);
  EXPECT_EQ(p.pieces[0].s, 5);
  // The label is an automatic one: the comparison may take it as equal to another side's.
  ASSERT_EQ(m.m.roles.size(), 1u);
  EXPECT_EQ(m.m.roles[0].s, 2);
  EXPECT_EQ(m.m.roles[0].e, 4);
  EXPECT_EQ(m.m.roles[0].role, TextRole::Label);
  // A label typed as text is no role.
  EXPECT_TRUE(buildModel(para(run("1. Typed"))).m.roles.empty());
}

} // namespace
} // namespace tessaro::test
