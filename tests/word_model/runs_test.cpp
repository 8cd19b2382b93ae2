/*
 * Checks how the content of runs becomes the pieces of a paragraph and the flat text beside them.
 * Helpers write fields as the run sequences Word uses, buildModel reads them, and the tests
 * compare the text, the piece types, their offsets and the XML elements they point to. Page
 * fields, note numbers, hidden runs and equations get their own tests because the text there
 * differs from what the elements literally hold. The last test follows run properties from
 * document defaults through styles to direct formatting.
 */
#include "core/limits.h"
#include "model_fixture.h"
#include "word/docx_fields.h"
#include "word/xml_access.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

QString fldChar(const char *type) {
  return QStringLiteral(R"(<w:r><w:fldChar w:fldCharType="%1"/></w:r>)").arg(QLatin1String(type));
}
QString instr(const QString &code) {
  return QStringLiteral(R"(<w:r><w:instrText xml:space="preserve">%1</w:instrText></w:r>)")
      .arg(code);
}
// Keeps the order a complex field needs: begin, instruction, separate, result, end. What stands
// before separate is code and what follows it is the cached result, so the reader has to know the
// instruction before it can decide whether to read the result.
QString complexField(const QString &code, const QString &result) {
  return fldChar("begin") + instr(code) + fldChar("separate") + run(result) + fldChar("end");
}

// Reduces a paragraph to its piece types, so that a whole sequence can be compared in one
// expectation.
std::vector<PieceType> types(const ParagraphBlock &p) {
  std::vector<PieceType> out;
  for (const Piece &piece : p.pieces) {
    out.push_back(piece.t);
  }
  return out;
}

// Throws when the body has no blocks or starts with a table, which fails the test at once. The
// result refers into the model, so the model has to be kept in a variable for as long as the
// reference is used.
const ParagraphBlock &firstParagraph(const BuiltModel &m) {
  return std::get<ParagraphBlock>(m.word().blocks.at(0));
}

TEST(PageFields, AreRecognisedByTheirInstruction) {
  // The first word decides, whatever its case, and switches after it are ignored. It must match as
  // a whole: PAGEREF and PAGE_X begin with PAGE but give an empty name. SectionPages counts as
  // NUMPAGES.
  const std::pair<const char *, const char *> cases[] = {{" PAGE ", "PAGE"},
                                                         {"page \\* MERGEFORMAT", "PAGE"},
                                                         {"NUMPAGES", "NUMPAGES"},
                                                         {"SectionPages", "NUMPAGES"},
                                                         {"PAGEREF _Toc1 \\h", ""},
                                                         {"NUMWORDS", ""},
                                                         {"HYPERLINK \"x\"", ""},
                                                         {"", ""},
                                                         {"PAGE_X", ""}};
  for (const auto &[code, want] : cases) {
    EXPECT_EQ(pageField(QString::fromLatin1(code)), QLatin1String(want)) << code;
  }
}

TEST(PageFields, StayOutOfTheTextWhileOtherFieldResultsAreRead) {
  // Page numbers change with the layout, so the cached 7 and 9 must not reach the text, while the
  // results of HYPERLINK and REF are ordinary text and do.
  const BuiltModel m = buildModel(para(
      run("p") + complexField(" PAGE ", "7") + run("q") +
      complexField("HYPERLINK \"http://x\"", "link") +
      QStringLiteral(
          R"(<w:fldSimple w:instr=" NUMPAGES "><w:r><w:rPr><w:b/></w:rPr><w:t>9</w:t></w:r></w:fldSimple>)") +
      QStringLiteral(R"(<w:fldSimple w:instr="REF x"><w:r><w:t>ref</w:t></w:r></w:fldSimple>)")));
  EXPECT_EQ(m.m.text, QStringLiteral("pqlinkref\n"));
  const ParagraphBlock &p = firstParagraph(m);
  std::vector<QString> fields;
  for (const Piece &piece : p.pieces) {
    if (piece.t == PieceType::Field) {
      fields.push_back(piece.field);
      // A page field takes up no text, so its range is empty and the offsets of the pieces after
      // it do not move.
      EXPECT_EQ(piece.s, piece.e);
      EXPECT_EQ(piece.r.b, std::nullopt); // a simple field takes the paragraph's properties
    }
  }
  EXPECT_EQ(fields, (std::vector<QString>{"PAGE", "NUMPAGES"}));
}

// Lists the page fields in document order. They leave no trace in the text, so the tests have to
// look for them among the pieces.
std::vector<QString> fieldNames(const ParagraphBlock &p) {
  std::vector<QString> out;
  for (const Piece &piece : p.pieces) {
    if (piece.t == PieceType::Field) {
      out.push_back(piece.field);
    }
  }
  return out;
}

TEST(PageFields, NestedFieldEndClosesTheOuterOne) {
  // The inner PAGE field ends before the outer IF has had a separate. Its cached 3 stays out, but
  // rest is read, because the first end already finishes the whole field and the second has
  // nothing left to close.
  const BuiltModel m = buildModel(para(fldChar("begin") + instr("IF") + fldChar("begin") +
                                       instr("PAGE") + fldChar("separate") + run("3") +
                                       fldChar("end") + run("rest") + fldChar("end")));
  EXPECT_EQ(m.m.text, QStringLiteral("rest\n"));
}

TEST(PageFields, DeletedPageFieldIsAFieldAgainWhenRejected) {
  // In a deletion the instruction sits in w:delInstrText and the cached result in w:delText;
  // rejecting the deletion must read both as if they were the normal elements.
  const QString deleted = QStringLiteral(R"(<w:del w:id="1" w:author="A">)") + fldChar("begin") +
                          QStringLiteral(R"(<w:r><w:delInstrText> PAGE </w:delInstrText></w:r>)") +
                          fldChar("separate") +
                          QStringLiteral(R"(<w:r><w:delText>7</w:delText></w:r>)") +
                          fldChar("end") + QStringLiteral("</w:del>");
  const QString body = para(run("p") + deleted + run("q"));
  const BuiltModel rejected = buildModel(body, RevisionMode::Reject);
  EXPECT_EQ(rejected.m.text, QStringLiteral("pq\n"));
  // The text is pq in both views, since a page field adds nothing to it, so only the list of
  // fields tells them apart.
  EXPECT_EQ(fieldNames(firstParagraph(rejected)), (std::vector<QString>{"PAGE"}));
  const BuiltModel accepted = buildModel(body, RevisionMode::Accept);
  EXPECT_EQ(accepted.m.text, QStringLiteral("pq\n"));
  EXPECT_TRUE(fieldNames(firstParagraph(accepted)).empty());
}

// Word numbers footnotes and endnotes apart, endnotes in lower-case Roman numerals by default.
TEST(NoteReferences, CountEachKindRaisedFromHeaderToFooter) {
  DocxParts parts;
  const QString ns = QString::fromLatin1(WORD_NAMESPACES);
  parts.body =
      para(run("a") + R"(<w:r><w:footnoteReference w:id="2"/></w:r>)" +
           R"(<w:r><w:endnoteReference w:id="1"/></w:r>)") +
      QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)");
  parts.docRels = QStringLiteral(
      R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)");
  parts.extra.emplace_back(
      QStringLiteral("word/header1.xml"),
      QStringLiteral(
          R"(<w:hdr%1><w:p><w:r><w:t>H</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p></w:hdr>)")
          .arg(ns)
          .toUtf8());
  const BuiltModel m = buildModel(parts);
  // The header is read before the body, so its footnote takes 1 and the one in the body becomes 2.
  // The endnote has its own count and starts at i.
  EXPECT_EQ(m.m.text, QStringLiteral("H1\na2i\n"));
  const auto &note = firstParagraph(m).pieces.at(1);
  EXPECT_EQ(note.text, QStringLiteral("2"));
  EXPECT_EQ(note.r.va, QStringLiteral("superscript"));
  // The number is worked out while reading and stands nowhere in the XML, so there is no element
  // to point to.
  EXPECT_TRUE(note.el.empty());
}

TEST(NoteReferences, TakeFormatAndStartFromTheSettingsAndTheLastSection) {
  // Repeats the same id on purpose: each reference moves the count on, whatever note it names.
  const auto refs = [](int foot, int end) {
    return QStringLiteral(R"(<w:r><w:footnoteReference w:id="1"/></w:r>)").repeated(foot) +
           QStringLiteral(R"(<w:r><w:endnoteReference w:id="1"/></w:r>)").repeated(end);
  };
  const auto settings = [](const QString &inner) {
    return std::make_pair(QStringLiteral("word/settings.xml"),
                          QStringLiteral("<w:settings%1>%2</w:settings>")
                              .arg(QString::fromLatin1(WORD_NAMESPACES), inner)
                              .toUtf8());
  };
  DocxParts parts;
  parts.body =
      para(refs(2, 2)) +
      QStringLiteral(R"(<w:sectPr><w:endnotePr><w:numStart w:val="7"/></w:endnotePr></w:sectPr>)");
  parts.extra = {settings(QStringLiteral(
      R"(<w:footnotePr><w:numFmt w:val="upperRoman"/><w:numStart w:val="4"/></w:footnotePr>)"
      R"(<w:endnotePr><w:numFmt w:val="decimal"/><w:numStart w:val="2"/></w:endnotePr>)"))};
  // Footnotes follow the settings, upper-case Roman from 4, so IV and V. For endnotes the
  // section's start of 7 replaces the 2 from the settings, but the section names no format, so
  // decimal stays and they read 7 and 8.
  EXPECT_EQ(buildModel(parts).m.text, QStringLiteral("IVV78\n"));

  // A start past the limit is not taken.
  parts.body = para(refs(1, 0));
  parts.extra = {settings(QStringLiteral(R"(<w:footnotePr><w:numStart w:val="%1"/></w:footnotePr>)")
                              .arg(limits::NOTE_MAX_START + 1))};
  EXPECT_EQ(buildModel(parts).m.text, QStringLiteral("1\n"));
  // The limit itself is still accepted; one more falls back to 1, as checked just above.
  parts.extra = {settings(QStringLiteral(R"(<w:footnotePr><w:numStart w:val="%1"/></w:footnotePr>)")
                              .arg(limits::NOTE_MAX_START))};
  EXPECT_EQ(buildModel(parts).m.text, QString::number(limits::NOTE_MAX_START) + QLatin1Char('\n'));
}

TEST(HiddenText, DropsTheWholeRun) {
  DocxParts parts;
  parts.styles = QStringLiteral(
      R"(<w:style w:type="character" w:styleId="Secret"><w:rPr><w:vanish/></w:rPr></w:style>)");
  // The first hidden run also holds a page break and a note reference, and neither may leave
  // anything behind. The last run uses the hidden style but turns w:vanish off directly, and
  // direct formatting wins, so back is shown.
  parts.body = para(
      run("shown") +
      QStringLiteral(
          R"(<w:r><w:rPr><w:vanish/></w:rPr><w:t>gone</w:t><w:br w:type="page"/><w:footnoteReference w:id="1"/></w:r>)") +
      run("styled", R"(<w:rStyle w:val="Secret"/>)") +
      run("back", R"(<w:rStyle w:val="Secret"/><w:vanish w:val="0"/>)"));
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("shownback\n"));
  // The page break in the hidden run must not count as a page hint either.
  EXPECT_EQ(m.m.hints, 0);
}

TEST(RunContent, BecomesPiecesWithTheirElements) {
  const BuiltModel m = buildModel(para(QStringLiteral(
      R"(<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:noBreakHyphen/>)"
      R"(<w:sym w:font="Wingdings" w:char="F0FC"/><w:sym w:char="41"/><w:sym/><w:cr/>)"
      R"(<w:lastRenderedPageBreak/><w:br w:type="page"/><w:softHyphen/><w:t></w:t></w:r>)"
      R"(<m:oMathPara><m:oMath><m:r><m:t>x=</m:t></m:r><m:r><m:t>1</m:t></m:r></m:oMath></m:oMathPara>)")));
  // Tab, line break and carriage return each become one space. Symbol F0FC in Wingdings maps to
  // the check mark, and 41, read as hexadecimal without a font, is A. The symbol without a code,
  // the soft hyphen and the empty w:t give no piece.
  EXPECT_EQ(m.m.text, QStringLiteral("a b -\u2713A x=1\n"));
  // One hint comes from the rendered page break and one from the explicit page break.
  EXPECT_EQ(m.m.hints, 2);
  const ParagraphBlock &p = firstParagraph(m);
  EXPECT_EQ(types(p), (std::vector<PieceType>{PieceType::Text, PieceType::Tab, PieceType::Text,
                                              PieceType::Br, PieceType::Text, PieceType::Text,
                                              PieceType::Text, PieceType::Br, PieceType::Lrpb,
                                              PieceType::Page, PieceType::Text}));
  // Runs in step with the first eight pieces. Each must point to the very element it came from,
  // still inside its run.
  const char *elements[] = {"w:t",   "w:tab", "w:t", "w:br", "w:noBreakHyphen",
                            "w:sym", "w:sym", "w:cr"};
  for (size_t i = 0; i < std::size(elements); ++i) {
    EXPECT_STREQ(p.pieces[i].el.name(), elements[i]) << i;
    EXPECT_STREQ(p.pieces[i].el.parent().name(), "w:r") << i;
  }
  EXPECT_TRUE(p.pieces.back().el.empty()); // equation text is not stored as document text
  // The tab is the second character, so it covers offsets 1 to 2, with the end exclusive.
  EXPECT_EQ(p.pieces[1].s, 1);
  EXPECT_EQ(p.pieces[1].e, 2);
}

TEST(RunContent, TextElementsKeepTheirExactCharacters) {
  // A run of a single space must survive, entities are decoded, and a CDATA section joins the
  // plain text after it. The second paragraph checks that links, smart tags and content controls
  // are read through, while bookmarks and proofing marks add nothing.
  const BuiltModel m = buildModel(
      para(run(" ") + run("&lt;a&amp;b&gt;") +
           QStringLiteral("<w:r><w:t><![CDATA[c]]>d</w:t></w:r>")) +
      para(QStringLiteral(
               "<w:hyperlink "
               "r:id=\"x\"><w:smartTag><w:r><w:t>in</w:t></w:r></w:smartTag></w:hyperlink>") +
           "<w:sdt><w:sdtContent><w:r><w:t>sdt</w:t></w:r></w:sdtContent></w:sdt>" +
           "<w:bookmarkStart w:id=\"0\"/><w:proofErr/>"));
  EXPECT_EQ(m.m.text, QStringLiteral(" <a&b>cd\ninsdt\n"));
}

TEST(RunContent, PropertiesStackFromDefaultsToDirectFormatting) {
  DocxParts parts;
  parts.styles = QStringLiteral(
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:color w:val="FF0000"/></w:rPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Heading"><w:rPr><w:rFonts w:asciiTheme="majorHAnsi"/><w:sz w:val="32"/></w:rPr></w:style>)"
      R"(<w:style w:type="character" w:styleId="Em"><w:rPr><w:i/><w:sz w:val="18"/></w:rPr></w:style>)");
  parts.body = para(run("n")) +
               para(run("h", R"(<w:rStyle w:val="Em"/><w:sz w:val="22"/>)"),
                    R"(<w:pStyle w:val="Heading"/>)") +
               para(run("u"), R"(<w:pStyle w:val="Missing"/>)");
  const BuiltModel m = buildModel(parts);
  // Sizes are in half-points, so 20 is ten points, used because the document defaults here set a
  // font but no size.
  EXPECT_EQ(m.word().defR.sz, 20);
  EXPECT_EQ(m.word().defR.font, QStringLiteral("Calibri")); // no theme part
  const auto paras = paragraphs(m.word().blocks);
  EXPECT_EQ(paras[0]->base.color, QStringLiteral("#FF0000"));
  EXPECT_EQ(paras[1]->base.font, QStringLiteral("Calibri")); // the default's font wins
  EXPECT_EQ(paras[1]->base.sz, 32);
  // Three levels set the size: 32 from Heading, 18 from Em and 22 on the run itself. The last one
  // wins, while the italic set only by Em stays.
  const RunProps &h = paras[1]->pieces[0].r;
  EXPECT_EQ(h.i, true);
  EXPECT_EQ(h.sz, 22);
  EXPECT_EQ(paras[2]->base.color, std::nullopt); // a missing style is not the default one
}

} // namespace
} // namespace tessaro::test
