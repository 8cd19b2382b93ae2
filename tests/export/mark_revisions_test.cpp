// The differences written as tracked revisions: where deletions and insertions go, how runs are
// cut, and that accepting all gives the new version and rejecting all the original.
#include "export_fixture.h"

#include "export/revision_marks.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The text goes into the XML unescaped, so a caller can pass a character reference such as &#1;
// but must not pass a bare < or &. The xml:space attribute keeps spaces at either end of the text.
QString p(const QString &text) {
  return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(text);
}

// The sketch spells out the marks: [-x] is deleted text, [+x] inserted text, ¶- and ¶+ a deleted
// or inserted paragraph mark, " | " stands between paragraphs and <img> for a picture.
struct MarkCase {
  const char *name;
  QString original, revised; // bodies
  QString sketch;            // of the exported body
};

class Marks : public testing::TestWithParam<MarkCase> {};

TEST_P(Marks, WriteTheDifferencesWhereTheyBelong) {
  const MarkCase &c = GetParam();
  const QByteArray out = exportBodies(c.original, c.revised);
  // The two views below cannot tell where a mark sits: "one[- two] three" and "one [-two ]three"
  // read the same once accepted or rejected. The sketch pins the placement.
  EXPECT_EQ(sketch(out), c.sketch);
  // The input documents hold no revisions, so the Accept view of them is simply their text, both
  // here and for the original below.
  EXPECT_EQ(viewText(out, RevisionMode::Accept), viewText(minimalDocx(c.revised), RevisionMode::Accept));
  EXPECT_EQ(viewText(out, RevisionMode::Reject), viewText(minimalDocx(c.original), RevisionMode::Accept));
}

// The name of a case becomes the suffix of its test, so it must be unique and made of letters and
// digits. In AddedLastParagraphInsertsTheMarkBeforeIt the inserted mark is that of p1: rejecting
// it joins p1 with what is left of p2, which is nothing, and no empty paragraph remains. In
// WordsGluedOnTheNewSideKeepTheirSpace the new text has no space before y, so the space is deleted
// along with z.
INSTANTIATE_TEST_SUITE_P(
    Examples, Marks,
    testing::Values(
        MarkCase{"RemovedWordTakesTheSpaceBefore", p("one two three"), p("one three"),
                 "one[- two] three"},
        MarkCase{"ReplacedWord", p("one two three"), p("one 2 three"), "one [-two][+2] three"},
        MarkCase{"RemovedFirstWordTakesTheSpaceAfter", p("zero one two"), p("one two"),
                 "[-zero ]one two"},
        MarkCase{"RemovedParagraph", p("p1") + p("p2") + p("p3"), p("p1") + p("p3"),
                 "p1 | [-p2]¶- | p3"},
        MarkCase{"AddedParagraphGetsAnInsertedMark", p("p1") + p("p3"),
                 p("p1") +
                     "<w:p><w:r><w:t>new </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                     "<w:t>words</w:t></w:r></w:p>" +
                     p("p3"),
                 "p1 | [+new words]¶+ | p3"},
        MarkCase{"AddedLastParagraphInsertsTheMarkBeforeIt", p("p1"), p("p1") + p("p2"),
                 "p1¶+ | [+p2]"},
        MarkCase{"RemovedLinesAtTheEndBecomeDeletedParagraphs",
                 p("keep") + p("gone one") + p("gone two"), p("keep"),
                 "keep¶- | [-gone one]¶- | [-gone two]"},
        MarkCase{"WordsGluedOnTheNewSideKeepTheirSpace", p("z y"), p("x-y"), "[-z ][+x-]y"},
        MarkCase{"TabInAnInsertionMovesIntoIt", p("a d"),
                 "<w:p><w:r><w:t xml:space=\"preserve\">a b</w:t><w:tab/>"
                 "<w:t xml:space=\"preserve\">c d</w:t></w:r></w:p>",
                 "a[+ b\tc] d"},
        MarkCase{"PictureStaysOutsideTheInsertion", p("a"),
                 "<w:p><w:r><w:t xml:space=\"preserve\">a b</w:t><w:drawing/></w:r></w:p>",
                 "a[+ b]<img>"},
        MarkCase{"RemovalAfterAHyphenStaysAfterIt",
                 "<w:p><w:r><w:t>non</w:t><w:noBreakHyphen/>"
                 "<w:t xml:space=\"preserve\">breaking and a link</w:t></w:r></w:p>",
                 "<w:p><w:r><w:t>non</w:t><w:noBreakHyphen/>"
                 "<w:t xml:space=\"preserve\"> a link</w:t></w:r></w:p>",
                 "non[-breaking and] a link"},
        MarkCase{"IdenticalTextsGetNoRevision", p("same text"), p("same text"), "same text"}),
    [](const auto &c) { return std::string(c.param.name); });

TEST(MarkRevisions, RevisionsCarryAuthorDateAndFreshIds) {
  // The bookmark already uses 57 as its w:id, so the revisions have to take numbers above it: 58
  // for the deletion of "two" and 59 for the insertion of "2".
  const QString revised =
      "<w:p><w:bookmarkStart w:id=\"57\" w:name=\"b\"/><w:r><w:t>one 2 three</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"57\"/></w:p>";
  const QByteArray out = exportBodies(p("one two three"), revised);
  const XmlDoc doc = partOf(out);
  std::vector<int> ids;
  // The groups come in the order of the names asked for, so the ids of deletions are collected
  // before those of insertions.
  for (const auto &group : groupsNamed(*doc, {"del", "ins"}, W)) {
    for (pugi::xml_node e : group) {
      ids.push_back(wa(e, "id").as_int());
      EXPECT_STREQ(wa(e, "author").value(), "Tessaro");
      // An exact time, so this passes only while the date the export writes does not follow the
      // clock.
      EXPECT_STREQ(wa(e, "date").value(), "2026-12-17T19:05:07Z");
    }
  }
  EXPECT_EQ(ids, (std::vector<int>{58, 59}));
}

TEST(MarkRevisions, RunPropertiesAndAttributesSurviveTheRebuild) {
  const QString revised = "<w:p><w:r w:rsidR=\"00AB\"><w:rPr><w:i/></w:rPr>"
                          "<w:t>one 2 three</w:t></w:r></w:p>";
  const XmlDoc doc = partOf(exportBodies(p("one two three"), revised));
  const auto runs = allNamed(*doc, "r", W);
  // The one run of the new version is cut into "one ", "2" and " three", and the deleted "two"
  // adds a fourth.
  ASSERT_EQ(runs.size(), 4u);
  for (pugi::xml_node r : runs) {
    // This holds for the deleted run too, although the original has no italics: removed text takes
    // the formatting of the run it is put into.
    EXPECT_TRUE(kid(kid(r, "rPr"), "i"));
    if (localName(r.parent()) != "del") {
      EXPECT_STREQ(wa(r, "rsidR").value(), "00AB");
    }
  }
}

TEST(MarkRevisions, RemovedListItemIsWrittenWithoutItsLabel) {
  // The level text "%1." makes the item read "1. Text", but the label is computed from the
  // numbering and stands in no text element. The string never goes through arg(), so its %1 stays
  // as written.
  const QString numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
      "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  const QString item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                       "</w:numPr></w:pPr><w:r><w:t>Text</w:t></w:r></w:p>";
  DocxParts a{p("Intro") + item + p("End"), {}, numbering, {}, {}, {}};
  DocxParts b{p("Intro") + p("End"), {}, numbering, {}, {}, {}};
  // The bytes are kept in a variable because the same document goes in twice, as the new side and
  // as the last argument of exportPair.
  const QByteArray revised = minimalDocx(b);
  const QByteArray out = exportPair(docxSide(minimalDocx(a)), docxSide(revised), revised);
  // The deletion holds "Text" and not "1. Text": a label written out as deleted text would come
  // back as typed words on rejecting.
  EXPECT_EQ(sketch(out), "Intro | [-Text]¶- | End");
}

// The comparison pairs the label's full stop with a written one; written as it pairs, rejecting
// would lose the text the label stood before.
TEST(MarkRevisions, ListLabelMatchedAsAWordStillGivesTheOriginalBack) {
  const QString numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
      "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  DocxParts a{"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
              "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
              {},
              numbering,
              {},
              {},
              {}};
  // The new version types the full stop itself and has no numbering, so ". x" here meets "1. x"
  // there.
  const QByteArray revised = minimalDocx(p(". x"));
  const QByteArray out = exportPair(docxSide(minimalDocx(a)), docxSide(revised), revised);
  // Trimmed, because white space around the word is not under test here; the accepted text below
  // must match exactly.
  EXPECT_EQ(viewText(out, RevisionMode::Reject).trimmed(), "x");
  EXPECT_EQ(viewText(out, RevisionMode::Accept), ". x");
}

TEST(MarkRevisions, RunWithOnlyFieldCharactersIsLeftAlone) {
  // The original has no 7, so changed text lies between the separate and end characters of the
  // field, next to runs that hold no text at all.
  const QString revised = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                          "<w:r><w:instrText>PAGE</w:instrText></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                          "<w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                          "<w:r><w:t xml:space=\"preserve\"> one 2</w:t></w:r></w:p>";
  const XmlDoc doc = partOf(exportBodies(p("one two"), revised));
  const auto fieldChars = allNamed(*doc, "fldChar", W);
  // Three are expected, begin, separate and end, so a field character lost or copied when runs are
  // cut fails here.
  ASSERT_EQ(fieldChars.size(), 3u);
  for (pugi::xml_node f : fieldChars) {
    // The parent of the character is its run, and the parent of that run must still be the
    // paragraph.
    EXPECT_EQ(localName(f.parent().parent()), "p"); // not moved into a revision
  }
}

// Removed text at the end of a link, control or custom XML goes inside it when it stood inside
// it in the original, outside when it did not: custom XML is one of them like the others.
TEST(MarkRevisions, RemovedTextAtAWrappersEdgeGoesWhereItStood) {
  // Both texts go into one arg() call, which fills the two places in a single pass, so a percent
  // sign in the first text cannot be taken for the second place.
  const auto wrapped = [](const QString &inside, const QString &after) {
    return QStringLiteral("<w:p><w:customXml w:element=\"nome\"><w:r><w:t xml:space=\"preserve\">"
                          "%1</w:t></w:r></w:customXml><w:r><w:t xml:space=\"preserve\">%2</w:t>"
                          "</w:r></w:p>")
        .arg(inside, after);
  };
  struct Case {
    QString original, revised;
    const char *parent; // of the deletion
  };
  // Both originals read "Mario Rossi firma qui" and both new versions are identical, so the
  // removed word is the same. The cases differ just in which side of the wrapper's end it stood
  // on, and the parent of the deletion has to show that.
  for (const Case &c :
       {Case{wrapped("Mario Rossi", " firma qui"), wrapped("Mario", " firma qui"), "customXml"},
        Case{wrapped("Mario", " Rossi firma qui"), wrapped("Mario", " firma qui"), "p"}}) {
    const XmlDoc doc = partOf(exportBodies(c.original, c.revised));
    const auto dels = allNamed(*doc, "del", W);
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(dels.size(), 1u) << c.original.toStdString();
    EXPECT_EQ(localName(dels.front().parent()), c.parent) << c.original.toStdString();
  }
}

// LibreOffice keeps no revision inside a plain-text control: one that receives revisions becomes
// an ordinary control; one left alone keeps its kind.
TEST(MarkRevisions, PlainTextControlWithRevisionsBecomesAnOrdinaryOne) {
  // Builds two paragraphs that each start with a plain-text control, which w:text in its
  // properties makes it. The first takes the arguments; the second is the same on both sides and
  // serves as the control left alone.
  const auto body = [](const QString &name, const QString &rest) {
    QString out;
    for (const auto &[text, after] :
         {std::pair{name, rest}, std::pair{QStringLiteral("Fisso"), QStringLiteral("resta")}}) {
      out += QStringLiteral("<w:p><w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent><w:r><w:t>%1"
                            "</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space=\"preserve\">"
                            " %2 come prima.</w:t></w:r></w:p>")
                 .arg(text, after);
    }
    return out;
  };
  const QByteArray out = exportBodies(body("Mario Rossi", "uno"), body("Luigi Bianchi", "due"));
  const XmlDoc doc = partOf(out);
  const auto controls = allNamed(*doc, "sdt", W);
  ASSERT_EQ(controls.size(), 2u);
  // "Mario Rossi" became "Luigi Bianchi" inside the first control, so its w:text must be gone,
  // while the unchanged second one keeps it.
  EXPECT_FALSE(kid(kid(controls[0], "sdtPr"), "text"));
  EXPECT_TRUE(kid(kid(controls[1], "sdtPr"), "text"));
  EXPECT_EQ(viewText(out, RevisionMode::Accept), viewText(minimalDocx(body("Luigi Bianchi", "due")), RevisionMode::Accept));
  EXPECT_EQ(viewText(out, RevisionMode::Reject), viewText(minimalDocx(body("Mario Rossi", "uno")), RevisionMode::Accept));
}

// Cells a kept row gained or lost are inserted and deleted cells, as Word marks them; a row added
// whole carries the row's mark only.
TEST(MarkRevisions, CellsARowGainedOrLostAreCellRevisions) {
  // A table cell must contain a paragraph, hence p() around the text. No row properties are
  // written here, so a trPr found in the result was added by the export.
  const auto table = [](const std::vector<QStringList> &rows) {
    QString out = QStringLiteral("<w:tbl>");
    for (const QStringList &row : rows) {
      out += QStringLiteral("<w:tr>");
      for (const QString &cell : row) {
        out += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>%1"
                              "</w:tc>")
                   .arg(p(cell));
      }
      out += QStringLiteral("</w:tr>");
    }
    return out + QStringLiteral("</w:tbl>");
  };
  // The first row gains Zeta, the row Eta, Theta is new, and the last row loses Epsilon. The last
  // row has to be paired with its old self although a new row now stands before it.
  const QByteArray out = exportBodies(
      p("Prima.") + table({{"Alfa", "Beta"}, {"Gamma", "Delta", "Epsilon"}}) + p("Dopo."),
      p("Prima.") + table({{"Alfa", "Beta", "Zeta"}, {"Eta", "Theta"}, {"Gamma", "Delta"}}) +
          p("Dopo."));
  const XmlDoc doc = partOf(out);
  const auto rows = allNamed(*doc, "tr", W);
  // The new version has three rows, and a kept row must not be written as one deleted and one
  // inserted.
  ASSERT_EQ(rows.size(), 3u);
  // The cells of each row, a cell's text with + or - for its mark.
  QStringList cells;
  for (pugi::xml_node tr : rows) {
    QStringList row;
    for (pugi::xml_node tc : kids(tr, "tc")) {
      const pugi::xml_node tcPr = kid(tc, "tcPr");
      // Text in a deleted cell is stored in delText, so looking for t there would find nothing.
      const pugi::xml_node text = firstNamed(tc, kid(tcPr, "cellDel") ? "delText" : "t", W);
      row << qs(text.text().get()) + (kid(tcPr, "cellIns") ? "+" : kid(tcPr, "cellDel") ? "-" : "");
    }
    cells << row.join(u',');
  }
  // Eta and Theta carry no sign although they are new, since their row is marked as a whole.
  EXPECT_EQ(cells.join(u'|'), "Alfa,Beta,Zeta+|Eta,Theta|Gamma,Delta,Epsilon-");
  EXPECT_EQ(allNamed(*doc, "trPr", W).size(), 1u); // the added row's
  EXPECT_STREQ(wa(firstNamed(*doc, "cellDel", W), "author").value(), "Tessaro");
}

// A removal the new version offers no text element for still goes into the file.
TEST(MarkRevisions, RemovalWithoutAnyAnchorBecomesDeletedParagraphs) {
  // The first body has a paragraph without a run, the second has no paragraph at all.
  for (const QString &revised : {QStringLiteral("<w:p/>"), QStringLiteral("<w:sectPr/>")}) {
    const QByteArray out = exportBodies(p("first line") + p("second line"), revised);
    // Newlines stand between paragraphs in this view, so the last one points to an empty paragraph
    // after the two restored lines.
    EXPECT_EQ(viewText(out, RevisionMode::Reject), "first line\nsecond line\n") << revised.toStdString();
    EXPECT_EQ(viewText(out, RevisionMode::Accept).trimmed(), "");
  }
}

TEST(MarkRevisions, ForbiddenCharactersNeverReachTheFile) {
  // XML 1.0 does not allow U+0001 or U+0002, even as references. One arrives through the deleted
  // text of the original, the other through the new version's own text.
  const QByteArray out = exportBodies(p("keep gone&#1;word"), p("keep&#2; new"));
  // The raw bytes are searched, because a parsed tree would not show whether a character was
  // written directly or as a reference.
  const QByteArray xmlText = *bytes(openZip(out), QStringLiteral("word/document.xml"));
  EXPECT_FALSE(xmlText.contains("&#1;"));
  EXPECT_FALSE(xmlText.contains("&#2;"));
  // Stops before 9, the tab, which XML allows. In UTF-8 a byte this low can only be the character
  // itself, never part of a longer one.
  for (char c = 1; c < 9; ++c) {
    EXPECT_FALSE(xmlText.contains(c));
  }
  // The UTF-8 bytes of U+FFFD, the replacement character: a forbidden character is replaced, not
  // silently dropped.
  EXPECT_TRUE(xmlText.contains("\xEF\xBF\xBD"));
}

TEST(MarkRevisions, PlainTextOriginal) {
  const QByteArray revised = minimalDocx(p("alpha beta") + p("gamma"));
  // A plain-text original has no document to write into, so the marks go into the new version. The
  // newline after gamma ends that line and must not give an extra empty paragraph on rejecting.
  const QByteArray out =
      exportPair(textSide(QStringLiteral("alpha\nomega\ngamma\n")), docxSide(revised), revised);
  EXPECT_EQ(viewText(out, RevisionMode::Reject), "alpha\nomega\ngamma");
  EXPECT_EQ(viewText(out, RevisionMode::Accept), "alpha beta\ngamma");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// A moved paragraph leaves as a move and arrives as one: both halves within range marks of one
// name, no plain deletion or insertion.
TEST(MarkRevisions, AMoveIsWrittenAsAMove) {
  const QString moved = QStringLiteral("Alfa beta gamma delta epsilon");
  const QString one = QStringLiteral("Uno due tre quattro cinque sei sette otto.");
  const QString two = QStringLiteral("Nove dieci undici dodici tredici quattordici.");
  const QByteArray out =
      exportBodies(p(moved) + p(one) + p(two) + p("Tre"), p(one) + p(two) + p(moved) + p("Tre"));
  const XmlDoc doc = partOf(out);
  // The groups follow the order of this list, so the indexes below depend on it: 0 is del, 2 is
  // moveFrom, 4 and 5 are the range starts, 6 and 7 the range ends.
  const auto groups = groupsNamed(*doc,
                                  {"del", "ins", "moveFrom", "moveTo", "moveFromRangeStart",
                                   "moveToRangeStart", "moveFromRangeEnd", "moveToRangeEnd"},
                                  W);
  EXPECT_TRUE(groups[0].empty());
  EXPECT_TRUE(groups[1].empty());
  EXPECT_FALSE(groups[2].empty());
  EXPECT_FALSE(groups[3].empty());
  // One start on each side, checked before the first element is read.
  ASSERT_EQ(groups[4].size(), 1u);
  ASSERT_EQ(groups[5].size(), 1u);
  // The shared name ties the two halves together, while the id ties a range end to its own start.
  EXPECT_STREQ(wa(groups[4][0], "name").value(), wa(groups[5][0], "name").value());
  ASSERT_EQ(groups[6].size(), 1u);
  EXPECT_STREQ(wa(groups[6][0], "id").value(), wa(groups[4][0], "id").value());
  EXPECT_EQ(groups[7].size(), 1u);
  EXPECT_EQ(viewText(out, RevisionMode::Reject), moved + "\n" + one + "\n" + two + "\nTre");
}

// Words added inside a moved block are an insertion within the moved text; the original's block
// leaves whole.
TEST(MarkRevisions, AnEditInsideAMoveIsAnInsertionInIt) {
  // The %1 is the word that changes. The other 13 words are the same on both sides, so the
  // paragraph still counts as moved despite the edit.
  const QString moving =
      QStringLiteral("Alfa beta gamma delta epsilon zeta eta theta iota kappa lambda mu %1 pi");
  const QString one = QStringLiteral("Uno due tre quattro cinque sei sette otto.");
  const QString two = QStringLiteral("Nove dieci undici dodici tredici quattordici.");
  const QByteArray out = exportBodies(p(moving.arg("nu")) + p(one) + p(two) + p("Tre"),
                                      p(one) + p(two) + p(moving.arg("xi omicron")) + p("Tre"));
  const XmlDoc doc = partOf(out);
  const auto groups = groupsNamed(*doc, {"moveFrom", "moveTo", "ins", "del"}, W);
  EXPECT_FALSE(groups[0].empty());
  EXPECT_FALSE(groups[1].empty());
  ASSERT_EQ(groups[2].size(), 1u);
  // The run must be the first child of the insertion and hold the two words without a space at
  // either end: the spaces around them belong to the moved text.
  EXPECT_STREQ(groups[2][0].first_child().child("w:t").text().get(), "xi omicron");
  // The replaced "nu" gets no deletion of its own, as it leaves within the moveFrom block, and
  // rejecting must bring it back there.
  EXPECT_TRUE(groups[3].empty());
  EXPECT_EQ(viewText(out, RevisionMode::Reject), moving.arg("nu") + "\n" + one + "\n" + two + "\nTre");
}

} // namespace
} // namespace tessaro::test
