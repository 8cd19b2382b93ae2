/*
 * Reads saved documents from the test data folder and checks the flat text, visual items, tables
 * and fields of their models. Bytes go through the package loader and the model builder, in the
 * chosen revision view. Pairs of files are then compared as the application's core would: both
 * texts are tokenized, and each hunk is turned back into its words, so a test can list the exact
 * edits it expects. One test also rewrites a package in memory into its Strict form and expects
 * the same text from it.
 */
#include "core/compare.h"
#include "core/tokenizer.h"
#include "model_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// A file that cannot be opened fails the test through EXPECT and yields empty bytes; ASSERT would
// not compile here, since it returns without a value.
QByteArray fixtureBytes(const char *name) {
  QFile file(QStringLiteral(WORD_MODEL_DATA "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

BuiltModel readBytes(const QByteArray &bytes, RevisionMode mode = RevisionMode::Accept) {
  BuiltModel out;
  out.pkg = loadDocx(bytes);
  out.m = buildDocxModel(*out.pkg, mode);
  return out;
}

BuiltModel readFixture(const char *name, RevisionMode mode = RevisionMode::Accept) {
  return readBytes(fixtureBytes(name), mode);
}

// The words of each hunk between two models, as (removed, added).
std::vector<std::pair<QString, QString>> editsBetween(const DocumentModel &a,
                                                      const DocumentModel &b) {
  // Hunks count in tokens, not characters, so each token list must stay paired with the text it
  // was made from.
  const TokenList ta = tokenize(a.text);
  const TokenList tb = tokenize(b.text);
  // The range is half open, and an empty one gives an empty string: a pure insertion appears as
  // ("", "extended"). Words are joined by one space, whatever stood between them in the text.
  const auto words = [](const QString &text, const TokenList &tk, int i0, int i1) {
    QStringList out;
    for (size_t i = static_cast<size_t>(i0); i < static_cast<size_t>(i1); ++i) {
      out << text.mid(tk.s[i], tk.e[i] - tk.s[i]);
    }
    return out.join(QLatin1Char(' '));
  };
  std::vector<std::pair<QString, QString>> edits;
  for (const Hunk &h : compare(ta, tb).hunks) {
    edits.emplace_back(words(a.text, ta, h.a0, h.a1), words(b.text, tb, h.b0, h.b1));
  }
  return edits;
}

// The package with its main, relationships and drawing namespaces, and its relationship types,
// renamed to their ISO Strict forms, as a Strict writer would save it.
QByteArray strictForm(const QByteArray &docx) {
  // Replacing is by prefix, so the officeDocument relationships entry also renames the types built
  // on it, such as the one ending in /image.
  const std::pair<const char *, const char *> renames[] = {
      {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
       "http://purl.oclc.org/ooxml/wordprocessingml/main"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main",
       "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
       "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"}};
  const ZipArchive zip = openZip(docx);
  std::vector<std::pair<QString, QByteArray>> parts;
  // The replacement runs over the raw bytes of each part, relationship parts included, so the
  // namespaces and the relationship types change together. Parts keep their names and order.
  for (const QString &name : names(zip)) {
    QByteArray content = *bytes(zip, name);
    for (const auto &[from, to] : renames) {
      content.replace(from, to);
    }
    parts.emplace_back(name, content);
  }
  return buildDocx(parts);
}

// Fields are looked for in table cells too, since paragraphs() descends into them, and come out in
// reading order.
std::vector<QString> fieldsOf(const std::vector<Block> &blocks) {
  std::vector<QString> out;
  for (const ParagraphBlock *p : paragraphs(blocks)) {
    for (const Piece &piece : p->pieces) {
      if (piece.t == PieceType::Field) {
        out.push_back(piece.field);
      }
    }
  }
  return out;
}

// The header comes first and the footer last. Pictures and page fields add no characters, hence
// the two spaces in "Picture:  after." and "Page  of ". The empty line after "c2" is the cell that
// continues the vertical merge begun by "Down".
const QString FEATURES_TEXT = QStringLiteral(
    "Header text\n"
    "Introduction\n"
    "First paragraph with a footnote1 and an endnotei here.\n"
    "\u2022 Apple\n\u2022 Banana\n\u2022 Nested one\n\u2022 Nested two\n\u2022 Cherry\n"
    "Visible text and tab break. Picture:  after.\n"
    "Merged across\nDown\nc1\nc2\n\n"
    "Second paragraph says hello world.\n"
    "Final words.\n"
    "1. Alpha\na) Sub a\nb) Sub b\n2. Beta\na) Sub again\n"
    "Between lists with softhyphen and non-breaking and a link.\n"
    "3. Gamma continues\n5. Restart at five\n6. Six\nI. Roman one\nII. Roman two\n"
    "Box follows and floating image end.\n"
    "Inside the box\n"
    "Date 12/18/26 and mark ref 1 done.\n"
    "outer\ninner\n\n"
    "Last.\n"
    "1 Note one.\ni End one.\n"
    "Page  of \n");

TEST(RealFiles, WriterDocumentReadsAsItsXmlSays) {
  const BuiltModel m = readFixture("features-lo.docx");
  // Hidden runs (direct and through a character style) and the saved page numbers stay out; the
  // text box follows its paragraph and the notes the body; lists count on across numIds and
  // restart where told.
  EXPECT_EQ(m.m.text, FEATURES_TEXT);
  // Nothing in this file depends on the view, so Reject must give the same text.
  EXPECT_EQ(readFixture("features-lo.docx", RevisionMode::Reject).m.text, FEATURES_TEXT);
  EXPECT_EQ(fieldsOf(m.word().foot), (std::vector<QString>{"PAGE", "NUMPAGES"}));

  ASSERT_EQ(m.m.vis.size(), 2u);
  // The search text begins with the space after the picture, which is the character the item's
  // offset points at.
  EXPECT_EQ(m.m.vis[0].pos, FEATURES_TEXT.indexOf(QLatin1String(" after.")));
  EXPECT_DOUBLE_EQ(m.m.vis[0].w, 720090 / 12700.0);
  EXPECT_EQ(m.m.vis[0].alt, QStringLiteral("A red square"));
  EXPECT_EQ(m.m.vis[1].pos, FEATURES_TEXT.indexOf(QLatin1String("Box follows")));

  // get_if gives null for a paragraph, so the loop stops at the first table, and the pointer ends
  // up null if there is none.
  const TableBlock *table = nullptr;
  for (const Block &b : m.word().blocks) {
    if ((table = std::get_if<TableBlock>(&b))) {
      break;
    }
  }
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rows.size(), 2u);
  // Cells are indexed as they are stored, not by grid column: the first row has a cell spanning
  // two columns and then "Down", so the merge starts at index 1 there and continues at index 2 in
  // the row below.
  EXPECT_EQ(table->rows[0][0].span, 2);
  EXPECT_FALSE(table->rows[0][1].cont);
  EXPECT_TRUE(table->rows[1][2].cont);
}

// Paragraph marks are tracked as well as words. Accepting the deleted mark joins "One " with "two
// merged.", while rejecting brings back both paragraphs and their removed words. Likewise the
// inserted break after "Before split" disappears in Reject, leaving "Before after.".
TEST(RealFiles, TrackedChangesReadInBothViews) {
  EXPECT_EQ(readFixture("revisions-lo.docx", RevisionMode::Accept).m.text,
            QStringLiteral("Header text\nKeep added and rest.\nOne two merged.\nBefore split\n"
                           "New para after.\nx1\nx2\n\nPage  of \n"));
  EXPECT_EQ(readFixture("revisions-lo.docx", RevisionMode::Reject).m.text,
            QStringLiteral("Header text\nKeep and removed rest.\nOne Tail of one\nStart of two "
                           "merged.\nBefore after.\nx1\nx2\n\nPage  of \n"));
}

// The whole list is compared, so a spurious hunk fails the test as much as a missed one. The last
// edit is an insertion and has nothing on the removed side.
TEST(RealFiles, EditedVersionDiffersByItsKnownEditsOnly) {
  const std::vector<std::pair<QString, QString>> want{
      {"Cherry", "Dates"}, {"c2", "c3"}, {"hello", "goodbye"}, {"", "extended"}};
  EXPECT_EQ(
      editsBetween(readFixture("features-lo.docx").m, readFixture("features-lo-edited.docx").m),
      want);
}

// The flat text holds the headers of both sections, then the body with the box after its
// paragraph, then the notes, then both footers. Edits in any of these places can thus be found by
// one comparison.
TEST(RealFiles, EditsInHeadersOfEarlierSectionsNotesAndTextBoxesAreFound) {
  const BuiltModel a = readFixture("note-box-sezioni.docx");
  EXPECT_EQ(a.m.text, QStringLiteral("Testata della prima sezione\n"
                                     "Testata della seconda sezione\n"
                                     "Il contratto decorre dal primo giorno1 del mese.\n"
                                     "Riquadro qui e poi il seguito.\n"
                                     "Testo nel riquadro da confrontare\n"
                                     "Il canone \u00e8 di cento euroi al mese.\n"
                                     "Seconda sezione in orizzontale.\n"
                                     "Ultimo paragrafo.\n"
                                     "1 Salvo proroga scritta delle parti.\n"
                                     "i Importo al netto di IVA.\n"
                                     "Piede della prima sezione\n"
                                     "Piede della seconda sezione\n"));
  // The pages draw the last section's header and footer.
  EXPECT_EQ(std::get<ParagraphBlock>(a.word().head.at(0)).pieces.at(0).text,
            QStringLiteral("Testata della seconda sezione"));
  // The edits come in text order: a header, the text box, the footnote, the endnote and a footer.
  const std::vector<std::pair<QString, QString>> want{{"Testata", "Intestazione"},
                                                      {"da confrontare", "modificato"},
                                                      {"scritta", "orale"},
                                                      {"al netto", "comprensivo"},
                                                      {"", "cambiato"}};
  EXPECT_EQ(editsBetween(a.m, readFixture("note-box-sezioni-edit.docx").m), want);
}

TEST(RealFiles, AStrictFormReadsAsItsTransitionalOne) {
  const QByteArray transitional = fixtureBytes("note-box-sezioni.docx");
  const QByteArray strict = strictForm(transitional);
  // Makes sure the renaming took effect; otherwise the comparison below would only set the file
  // against itself.
  ASSERT_TRUE(text(openZip(strict), QStringLiteral("word/document.xml"))
                  ->contains(QLatin1String("purl.oclc.org/ooxml/wordprocessingml/main")));
  const BuiltModel s = readBytes(strict);
  EXPECT_EQ(s.m.text, readBytes(transitional).m.text);
  // Two empty texts would also be equal, so the match counts only if something was read.
  EXPECT_FALSE(s.m.text.isEmpty());
}

} // namespace
} // namespace tessaro::test
