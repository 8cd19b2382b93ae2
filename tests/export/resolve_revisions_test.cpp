// A Word part's own tracked changes applied in place, as the accepted or the rejected view.
#include "export/revision_resolve.h"

#include "support/docx_builder.h"
#include "word/xml_access.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The body's paragraphs as their w:t texts, " | " between paragraphs.
QString paragraphs(const XmlDoc &doc) {
  QStringList out;
  // The search goes to any depth, so a paragraph inside a table cell is listed like one directly
  // in the body.
  for (pugi::xml_node p : allNamed(*doc, "p", W)) {
    QString text;
    // w:delText is not read, so text restored by a rejection shows up here once it has become w:t.
    for (pugi::xml_node t : allNamed(p, "t", W)) {
      text += qs(t.text().get());
    }
    out << text;
  }
  return out.join(QStringLiteral(" | "));
}

XmlDoc resolved(const QString &body, RevisionMode mode) {
  // Passing both values to one arg call fills the two places in a single pass, so a percent sign
  // in the body is not taken for a place to fill.
  XmlDoc doc = xml(QStringLiteral("<w:document%1><w:body>%2</w:body></w:document>")
                       .arg(QString::fromUtf8(test::WORD_NAMESPACES), body));
  resolveRevisions(*doc, mode);
  return doc;
}

// None of these may be left in either view. delText is in the list because restored text has to be
// ordinary text, and ins and del also cover the marks held in paragraph properties.
const char *const REVISION_NAMES[] = {"ins",       "del",       "moveFrom", "moveTo",
                                      "rPrChange", "pPrChange", "delText",  "moveFromRangeStart"};

struct ResolveCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char *name;
  QString body;
  // Written in the form paragraphs() returns, with " | " between paragraphs.
  QString accepted, rejected;
};

class Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, LeavesThePartAsTheViewShowsIt) {
  const ResolveCase &c = GetParam();
  for (const auto &[mode, want] :
       {std::pair{"accept", c.accepted}, std::pair{"reject", c.rejected}}) {
    // Resolving changes the tree in place, so each mode starts from a freshly parsed document.
    const XmlDoc doc = resolved(c.body, *revisionModeFromName(QString::fromLatin1(mode)));
    EXPECT_EQ(paragraphs(doc), want) << mode;
    for (const char *name : REVISION_NAMES) {
      // The search covers the whole tree, so an element buried in properties, such as the w:ins
      // inside a w:rPrChange, also fails the case.
      EXPECT_FALSE(firstNamed(*doc, name, W)) << mode << " keeps " << name;
    }
  }
}

// INS adds "b" and DEL removes "c". After a plain "a" they give "ab" when accepted and "ac" when
// rejected.
const QString INS = "<w:ins w:id=\"1\" w:author=\"x\"><w:r><w:t>b</w:t></w:r></w:ins>";
const QString DEL = "<w:del w:id=\"2\" w:author=\"x\"><w:r><w:delText>c</w:delText></w:r></w:del>";

// Rejecting an insertion drops the deletion nested in it as well, which leaves an empty paragraph
// and the expected "". A formatting change loses its record of the old properties in both modes,
// and the current ones stay. A paragraph mark that goes away joins its paragraph to the next, even
// across a bookmark between them. When a table follows there is nothing to join to: the mark is
// cleared and both texts stay apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    testing::Values(
        ResolveCase{"InsertedAndDeletedRuns", "<w:p><w:r><w:t>a</w:t></w:r>" + INS + DEL + "</w:p>",
                    "ab", "ac"},
        ResolveCase{"Moves",
                    "<w:p><w:moveFromRangeStart w:id=\"5\" w:name=\"m\"/><w:moveFrom w:id=\"3\">"
                    "<w:r><w:delText>old</w:delText></w:r></w:moveFrom>"
                    "<w:moveFromRangeEnd w:id=\"5\"/><w:moveTo w:id=\"4\"><w:r><w:t>new</w:t>"
                    "</w:r></w:moveTo></w:p>",
                    "new", "old"},
        ResolveCase{"DeletionInsideAnInsertion",
                    "<w:p><w:ins w:id=\"1\"><w:r><w:t>x</w:t></w:r><w:del w:id=\"2\"><w:r>"
                    "<w:delText>y</w:delText></w:r></w:del></w:ins></w:p>",
                    "x", ""},
        ResolveCase{"FormattingChangesKeepTheCurrentFormatting",
                    "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr/></w:pPrChange></w:pPr><w:r>"
                    "<w:rPr><w:b/><w:rPrChange w:id=\"2\"><w:rPr><w:ins w:id=\"9\"/></w:rPr>"
                    "</w:rPrChange></w:rPr><w:t>f</w:t></w:r></w:p>",
                    "f", "f"},
        ResolveCase{"InsertedParagraphMarkJoinsOnReject",
                    "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\"/></w:rPr></w:pPr><w:r><w:t>one</w:t>"
                    "</w:r></w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>two</w:t>"
                    "</w:r></w:p>",
                    "one | two", "onetwo"},
        ResolveCase{"DeletedParagraphMarkJoinsOnAccept",
                    "<w:p><w:pPr><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr><w:r><w:t>one</w:t>"
                    "</w:r></w:p><w:bookmarkStart w:id=\"3\"/><w:p><w:r><w:t>two</w:t></w:r>"
                    "</w:p>",
                    "onetwo", "one | two"},
        ResolveCase{"NoJoinIntoATable",
                    "<w:p><w:pPr><w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr><w:r><w:t>one</w:t>"
                    "</w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>"
                    "</w:tr></w:tbl>",
                    "one | cell", "one | cell"}),
    [](const auto &c) { return std::string(c.param.name); });

// Word keeps a paragraph's properties with its mark. Rejecting the inserted mark of "one" leaves
// the mark of "two", so the joined paragraph must be centred and not left-aligned.
TEST(ResolveRevisions, JoinedParagraphKeepsTheNextOnesProperties) {
  const XmlDoc doc = resolved("<w:p><w:pPr><w:jc w:val=\"left\"/><w:rPr><w:ins w:id=\"1\"/>"
                              "</w:rPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p><w:p><w:pPr>"
                              "<w:jc w:val=\"center\"/></w:pPr><w:r><w:t>two</w:t></w:r></w:p>",
                              RevisionMode::Reject);
  const auto ps = allNamed(*doc, "p", W);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_STREQ(wa(kid(kid(ps[0], "pPr"), "jc"), "val").value(), "center");
  // The surviving properties have to stand ahead of the runs moved in from the first paragraph,
  // because the schema wants pPr first.
  EXPECT_EQ(localName(ps[0].first_child()), "pPr");
}

TEST(ResolveRevisions, DeletedTextKeepsItsPrefixAndAttributes) {
  const XmlDoc doc = resolved("<w:p><w:del w:id=\"1\"><w:r><w:delText xml:space=\"preserve\"> "
                              "c</w:delText></w:r></w:del></w:p>",
                              RevisionMode::Reject);
  const pugi::xml_node t = firstNamed(*doc, "t", W);
  ASSERT_TRUE(t);
  // The lookup goes by namespace and local name, so the prefix needs a check of its own.
  EXPECT_STREQ(t.name(), "w:t");
  // Without this attribute Word would drop the leading space of " c".
  EXPECT_STREQ(t.attribute("xml:space").value(), "preserve");
  EXPECT_STREQ(t.text().get(), " c");
}

} // namespace
} // namespace tessaro
