// A plain Word document from a PDF's text: paragraphs from the lines' geometry, headings, page
// size, and a PDF new version exported with its differences.
#include "export/plain_docx.h"

#include "export/word_export.h"
#include "export_fixture.h"
#include "pdf/pdf_model.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Places lines of text on PDF pages by hand, turns them into Word documents with plainDocx and
// reads the produced XML back. pdfModel builds the text, the runs and the character-to-run table
// in step, so each line becomes one run. layout flattens the resulting paragraphs to one string
// that the tests compare. The cases vary position, width, size and face to pin down paragraph
// joins, styles, page breaks and source ranges. Two tests also send such a model through
// exportPair and read the accepted and the rejected text.
struct PdfLine {
  QString text;
  double x, base, w; // points; w is the line's width
  double fh = 11;
  int page = 0;
  bool bold = false, italic = false, rotated = false;
};

// One text run per line.
DocumentModel pdfModel(const std::vector<PdfLine> &lines, PdfPage page = {595.28, 841.89}) {
  DocumentModel m;
  m.kind = DocKind::Pdf;
  auto c = std::make_shared<PdfContent>();
  // Two pages of one size, so a line may name page 0 or 1 and no other.
  c->pages = {page, page};
  for (const PdfLine &l : lines) {
    TextRun r;
    r.page = l.page;
    r.x = l.x;
    r.base = l.base;
    r.fh = l.fh;
    r.w = l.w;
    r.bold = l.bold;
    r.italic = l.italic;
    r.rotated = l.rotated;
    // Each character gets the index its run is about to take in items, so this must come before
    // the push_back of the run. Lines "ab" and "cd" give 0,0,-1,1,1,-1.
    for (qsizetype k = 0; k < l.text.size(); ++k) {
      c->cItem.push_back(static_cast<int32_t>(c->items.size()));
    }
    // The line break belongs to no run, but it needs an entry to keep the table as long as the
    // text.
    c->cItem.push_back(-1);
    c->items.push_back(r);
    m.text += l.text + QLatin1Char('\n');
  }
  m.pdf = std::move(c);
  return m;
}

// The paragraphs' run texts, " | " between paragraphs and "/" between runs.
QString layout(const PlainDocument &plain) {
  QStringList paras;
  for (pugi::xml_node p : allNamed(*plain.doc, "p", W)) {
    QStringList runs;
    // Page breaks hold no w:t, so a break between two joined lines leaves no trace in this string.
    for (pugi::xml_node t : allNamed(p, "t", W)) {
      runs << qs(t.text().get());
    }
    paras << runs.join(QLatin1Char('/'));
  }
  return paras.join(QStringLiteral(" | "));
}

// A full line here is 500 points wide from x 50. The space before a slash is part of the expected
// output: a line joined to the next gets a space for its line break, while the last line of a
// paragraph gets none.
TEST(PlainDocx, ParagraphsFollowTheLinesGeometry) {
  const struct {
    const char *name;
    std::vector<PdfLine> lines;
    QString layout;
  } cases[] = {
      {"full line then the next 13 points below: one paragraph",
       {{"first line", 50, 100, 500}, {"second", 50, 113, 200}},
       "first line /second"},
      {"a line that stops at half the width ends its paragraph",
       {{"full", 50, 100, 500}, {"short", 50, 113, 250}, {"next", 50, 126, 500}},
       "full /short | next"},
      {"a line higher than the one before starts a new block",
       {{"low", 50, 300, 500}, {"high", 50, 100, 500}},
       "low | high"},
      {"a wide gap between lines starts a new paragraph",
       {{"one", 50, 100, 500}, {"two", 50, 130, 500}},
       "one | two"},
      {"a line continuing on the next page joins",
       {{"end of page", 50, 800, 500}, {"top of next", 50, 60, 500, 11, 1}},
       "end of page /top of next"},
      {"a 12-point line among 11-point lines follows the same rules",
       {{"a", 50, 100, 500}, {"b", 50, 113, 500, 12}, {"c", 50, 126, 500}},
       "a /b /c"},
      {"white-space lines are dropped", {{"a", 50, 100, 500}, {"   ", 50, 113, 500}}, "a"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(layout(plainDocx(pdfModel(c.lines))), c.layout) << c.name;
  }
}

TEST(PlainDocx, HeadingsAreBoldAndRelativelyLarger) {
  const PlainDocument plain = plainDocx(pdfModel({{"Title", 50, 100, 100, 16},
                                                  {"body one", 50, 130, 500},
                                                  {"body two", 50, 143, 500},
                                                  {"body three", 50, 156, 200}}));
  const auto runs = allNamed(*plain.doc, "r", W);
  // One run for the title and one for each body line; the indexes below depend on this count.
  ASSERT_EQ(runs.size(), 4u);
  const pugi::xml_node rPr = kid(runs[0], "rPr");
  // The schema for run properties puts b ahead of sz, so the order is checked and not just the
  // presence.
  EXPECT_EQ(localName(rPr.first_child()), "b");
  // w:sz counts half-points, so the 16-point title gives 32.
  EXPECT_STREQ(wa(kid(rPr, "sz"), "val").value(), "32");
  EXPECT_FALSE(kid(runs[1], "rPr"));
}

// Bold and italic come from the fonts of the runs; a line changes run where its face changes.
TEST(PlainDocx, BoldAndItalicFollowTheFonts) {
  // The first three pieces share base 100 and touch: 50+40 is 90 and 90+60 is 150. The last ends
  // at 550, which makes the line full, so "Fine." joins it.
  DocumentModel m = pdfModel({{"Nota: ", 50, 100, 40, 11, 0, true},
                              {"il testo ", 90, 100, 60},
                              {"in corsivo", 150, 100, 400, 11, 0, false, true},
                              {"Fine.", 50, 113, 100}});
  // The first three runs make one line.
  m.text = QStringLiteral("Nota: il testo in corsivo\nFine.\n");
  // The table is edited on a copy, which then replaces the model's content, to match the text that
  // has lost two line breaks.
  auto c = std::make_shared<PdfContent>(*m.pdf);
  // "Nota: " has 6 characters, so its line break entry is at 6. With that gone, "il testo " fills
  // 6 to 14 and its break is at 15; the second index holds only after the first erase.
  c->cItem.erase(c->cItem.begin() + 6);
  c->cItem.erase(c->cItem.begin() + 15);
  m.pdf = c;
  const PlainDocument plain = plainDocx(m);
  EXPECT_EQ(layout(plain), "Nota: /il testo /in corsivo /Fine.");
  QStringList faces;
  for (pugi::xml_node r : allNamed(*plain.doc, "r", W)) {
    const pugi::xml_node rPr = kid(r, "rPr");
    faces << QStringLiteral("%1%2").arg(kid(rPr, "b") ? "b" : "", kid(rPr, "i") ? "i" : "");
  }
  // One entry for each run, empty for a plain face: bold, plain, italic, plain.
  EXPECT_EQ(faces.join(u','), "b,,i,");
}

// Text set at an angle is a paragraph of its own, not part of the body lines beside it.
TEST(PlainDocx, TurnedTextStandsApart) {
  // Position and width are those of a body line between the other two, so the rotated flag alone
  // has to keep it out of their paragraph.
  PdfLine turned{"BOZZA", 50, 113, 500};
  turned.rotated = true;
  EXPECT_EQ(layout(plainDocx(pdfModel({{"one", 50, 100, 500}, turned, {"two", 50, 126, 500}}))),
            "one | BOZZA | two");
}

TEST(PlainDocx, StylesFollowTheSizesAgainstTheBody) {
  // Five of the eight lines are 10 points, which makes that the body size; 24, 16 and 13 are the
  // three larger sizes to be ranked.
  const PlainDocument plain = plainDocx(pdfModel({{"Big title", 50, 100, 200, 24},
                                                  {"Section", 50, 140, 100, 16},
                                                  {"body one", 50, 170, 500, 10},
                                                  {"body two", 50, 182, 500, 10},
                                                  {"body three", 50, 194, 200, 10},
                                                  {"Sub", 50, 220, 100, 13},
                                                  {"body four", 50, 250, 500, 10},
                                                  {"body five", 50, 262, 200, 10}}));
  QStringList styles;
  for (pugi::xml_node p : allNamed(*plain.doc, "p", W)) {
    styles << qs(wa(kid(kid(p, "pPr"), "pStyle"), "val").value());
  }
  // Eight lines make five paragraphs. A body paragraph has no pStyle and gives an empty entry,
  // hence the double comma and the one at the end.
  EXPECT_EQ(styles.join(u','), "Heading1,Heading2,,Heading3,");
  EXPECT_EQ(layout(plain), "Big title | Section | body one /body two /body three | Sub | "
                           "body four /body five");
  const XmlDoc sheet = xml(plain.styles.toUtf8());
  ASSERT_TRUE(sheet);
  // Body text is Normal at its own size, regular.
  EXPECT_STREQ(wa(kid(firstNamed(*sheet, "rPr", W), "sz"), "val").value(), "20");
  const auto runs = allNamed(*plain.doc, "r", W);
  // Run 2 is "body one": at the size of Normal it needs no properties of its own. Run 0 is the
  // 24-point title, which is 48 half-points.
  EXPECT_FALSE(kid(runs[2], "rPr"));
  EXPECT_STREQ(wa(kid(kid(runs[0], "rPr"), "sz"), "val").value(), "48");
  std::vector<QString> ids;
  for (pugi::xml_node st : allNamed(*sheet, "style", W)) {
    ids.push_back(qs(wa(st, "styleId").value()));
  }
  // Comparing the whole list fixes the order too, and a further style in the sheet would fail.
  EXPECT_EQ(ids, (std::vector<QString>{"Normal", "Heading1", "Heading2", "Heading3"}));
}

TEST(PlainDocx, EachPageEndsWithAPageBreak) {
  // The first two lines are 700 points apart and so are separate paragraphs; the third is on page
  // 1 and continues the second.
  const PlainDocument plain = plainDocx(pdfModel({{"first page", 50, 100, 200},
                                                  {"goes on and on", 50, 800, 500},
                                                  {"to the next", 50, 60, 200, 11, 1}}));
  // The break stands between the lines of the paragraph that crosses the page.
  QStringList parts;
  for (pugi::xml_node p : allNamed(*plain.doc, "p", W)) {
    QString out;
    for (pugi::xml_node r : kids(p, "r")) {
      const pugi::xml_node br = kid(r, "br");
      // A run holding a break is shown by the break's type, as in <page>, and the others by their
      // text.
      out += br ? QStringLiteral("<%1>").arg(qs(wa(br, "type").value()))
                : qs(kid(r, "t").text().get());
    }
    parts << out;
  }
  // The last page gets no break after it, since the string ends with the text.
  EXPECT_EQ(parts.join(QStringLiteral(" | ")), "first page | goes on and on <page>to the next");
}

TEST(PlainDocx, PiecesCoverTheLinesAndTheJoiningBreak) {
  const DocumentModel m = pdfModel({{"ab", 50, 100, 500}, {"cd", 50, 113, 100}});
  const PlainDocument plain = plainDocx(m);
  ASSERT_EQ(plain.pieces.size(), 2u);
  // s and e are offsets into the model text "ab\ncd\n", with e just past the end.
  EXPECT_EQ(plain.pieces[0].s, 0);
  EXPECT_EQ(plain.pieces[0].e, 3); // "ab" and the line break its space stands for
  EXPECT_EQ(plain.pieces[1].s, 3);
  // "cd" ends its paragraph, so no space stands for the line break at 5 and the range stops before
  // it.
  EXPECT_EQ(plain.pieces[1].e, 5);
}

TEST(PlainDocx, KeepsTheFirstPageSize) {
  const PlainDocument plain = plainDocx(pdfModel({{"a", 50, 100, 500}}));
  const pugi::xml_node sect = firstNamed(*plain.doc, "sectPr", W);
  // Word measures pages in twentieths of a point: 595.28 × 20 is 11905.6, rounded to 11906, and
  // 841.89 × 20 is 16837.8, rounded to 16838.
  EXPECT_STREQ(wa(kid(sect, "pgSz"), "w").value(), "11906");
  EXPECT_STREQ(wa(kid(sect, "pgSz"), "h").value(), "16838");
  EXPECT_STREQ(wa(kid(sect, "pgMar"), "top").value(), "1134");
  // The section properties have to close the body, as the schema allows nothing after them.
  EXPECT_EQ(sect.parent().last_child(), sect);
}

TEST(PlainDocx, PdfNewVersionIsExportedWithItsDifferences) {
  Side revised;
  revised.kind = DocKind::Pdf;
  // The new version wraps its sentence over two lines while the original has it on one, so the
  // wrap must come out as a space and not as a paragraph.
  revised.model = pdfModel({{"Title", 50, 100, 100, 16},
                            {"the new text goes", 50, 130, 500},
                            {"on here", 50, 143, 100}});
  const QByteArray out =
      exportPair(textSide(QStringLiteral("Title\nthe old text goes on here\n")), revised);
  EXPECT_EQ(viewText(out, RevisionMode::Accept), "Title\nthe new text goes on here");
  EXPECT_EQ(viewText(out, RevisionMode::Reject), "Title\nthe old text goes on here");
  const ZipArchive zip = openZip(out);
  // No running lines were found in this model, so the package has no header or footer part, unlike
  // the one with running lines below.
  EXPECT_EQ(names(zip), (std::vector<QString>{"[Content_Types].xml", "_rels/.rels",
                                              "word/_rels/document.xml.rels", "word/styles.xml",
                                              "word/document.xml"}));
  for (const QString &name : names(zip)) {
    EXPECT_TRUE(text(zip, name)->startsWith(u"<?xml")) << name.toStdString();
    EXPECT_TRUE(partOf(out, name)) << name.toStdString();
  }
}

// Running lines the reading found (by their page numbers) go into the header and footer when the
// text begins or ends with them; their numbers become fields. One in the middle stays in the text.
TEST(PlainDocx, RunningLinesGoIntoTheHeaderAndFooter) {
  const auto side = [](const QString &line) {
    Side out;
    out.kind = DocKind::Pdf;
    out.model = pdfModel({{"Rapporto 1", 50, 30, 100},
                          {line, 50, 100, 500},
                          {"Pagina 9", 50, 420, 100},
                          {"e va avanti", 50, 60, 100, 11, 1},
                          {"Pagina 2 di 2", 50, 800, 100, 11, 1}});
    const QString &text = out.model.text;
    // Each pair gives a line and the end of the text to mark in it. "2" finds the first number of
    // "Pagina 2 di 2", and "di 2" is needed to reach the second.
    for (const auto &[in, digits] : {std::pair{"Rapporto 1", "1"},
                                     std::pair{"Pagina 9", "9"},
                                     std::pair{"Pagina 2 di 2", "2"},
                                     {"Pagina 2 di 2", "di 2"}}) {
      const QString l = QLatin1String(in), d = QLatin1String(digits);
      // Points at the last character of the match: in "Pagina 2 di 2", "di 2" starts at 9, and 9 +
      // 4 - 1 is 12, the final digit. The role then covers that one character.
      const int at = static_cast<int>(text.indexOf(l) + l.indexOf(d) + d.size() - 1);
      out.model.roles.push_back({at, at + 1});
    }
    return out;
  };
  const Side revised = side(QStringLiteral("Il testo cambia qui"));
  const PlainDocument plain = plainDocx(revised.model);
  // Both parts are dereferenced by the fields lambda, so the test has to stop here when one is
  // absent.
  ASSERT_TRUE(plain.header && plain.footer);
  const auto fields = [](const XmlDoc &part) {
    QStringList out;
    for (pugi::xml_node f : allNamed(*part, "fldSimple", W)) {
      out << qs(wa(f, "instr").value()).trimmed();
    }
    return out.join(u',');
  };
  EXPECT_EQ(fields(plain.header), "PAGE");
  // The second number of "Pagina 2 di 2" stands for the page total and so becomes a different
  // field from the first.
  EXPECT_EQ(fields(plain.footer), "PAGE,NUMPAGES");
  // "Pagina 9" is marked like the others but ends the first page, with text still following, so it
  // stays a body paragraph with its digit.
  EXPECT_EQ(layout(plain), "Il testo cambia qui | Pagina 9 | e va avanti");

  // Both sides carry the same running lines, so the one difference is in the body.
  const QByteArray out = exportPair(side(QStringLiteral("Il testo era qui")), revised);
  // The model's text leaves the page number fields out of headers and footers.
  EXPECT_EQ(viewText(out, RevisionMode::Accept),
            "Rapporto \nIl testo cambia qui\nPagina 9\ne va avanti\nPagina  di ");
  EXPECT_EQ(viewText(out, RevisionMode::Reject),
            "Rapporto \nIl testo era qui\nPagina 9\ne va avanti\nPagina  di ");
  EXPECT_TRUE(partOf(out, QStringLiteral("word/header.xml")));
  // The part alone would not be shown: the document's section has to refer to it.
  EXPECT_TRUE(firstNamed(*partOf(out), "footerReference", W));
}

} // namespace
} // namespace tessaro::test
