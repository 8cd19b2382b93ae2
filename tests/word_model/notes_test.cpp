// Footnotes and endnotes: the notes that the body references follow the body, in order of
// reference and in the chosen view, each opening with its number.
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The kind is spliced into the element name, so "footnote" gives w:footnoteReference and "endnote"
// gives w:endnoteReference. The id is written as it stands, which lets a test point at an id no
// note has, or at a separator's negative id.
QString reference(const char *kind, int id) {
  return QStringLiteral(R"(<w:r><w:%1Reference w:id="%2"/></w:r>)")
      .arg(QLatin1String(kind))
      .arg(id);
}

// The kind plus an "s" names the root element, opening and closing alike. Passing the three
// strings in one arg call keeps a percent sign inside the notes from being taken for a
// placeholder.
QByteArray notesPart(const char *kind, const QString &notes) {
  return QStringLiteral("<w:%1s%2>%3</w:%1s>")
      .arg(QLatin1String(kind), QString::fromUtf8(WORD_NAMESPACES), notes)
      .toUtf8();
}

// Footnotes -1 and 0 are separators whose text must stay out of the model. Footnote 1 carries its
// own number mark; footnote 2 has none, yet is still expected to open with its number, and spans
// two paragraphs, the first with a tracked insertion. The expected texts below depend on these ids
// and words.
DocxParts withNotes(const QString &body) {
  DocxParts parts;
  parts.body = body;
  const QString mark = QStringLiteral("<w:r><w:footnoteRef/></w:r>");
  parts.extra = {
      {QStringLiteral("word/footnotes.xml"),
       notesPart("footnote",
                 QStringLiteral(R"(<w:footnote w:type="separator" w:id="-1">)") +
                     para(QStringLiteral("<w:r><w:separator/><w:t>sep</w:t></w:r>")) +
                     QStringLiteral(
                         R"(</w:footnote><w:footnote w:type="continuationSeparator" w:id="0">)") +
                     para(run(QStringLiteral("cont"))) +
                     QStringLiteral(R"(</w:footnote><w:footnote w:id="1">)") +
                     para(mark + run(QStringLiteral(" First note."))) +
                     QStringLiteral(R"(</w:footnote><w:footnote w:id="2">)") +
                     para(run(QStringLiteral("Second, ")) +
                          QStringLiteral(R"(<w:ins w:id="9" w:author="A">)") +
                          run(QStringLiteral("added")) + QStringLiteral("</w:ins>")) +
                     para(run(QStringLiteral("two paragraphs."))) +
                     QStringLiteral("</w:footnote>"))},
      {QStringLiteral("word/endnotes.xml"),
       notesPart("endnote", QStringLiteral(R"(<w:endnote w:id="1">)") +
                                para(QStringLiteral("<w:r><w:endnoteRef/></w:r>") +
                                     run(QStringLiteral(" End."))) +
                                QStringLiteral("</w:endnote>"))}};
  return parts;
}

// Footnote 2 is referenced first, so it gets number 1, while the endnote counts apart in roman
// numerals. Accept drops the deleted reference, so the repeat of footnote 2 shows 2. Reject keeps
// it: footnote 1 shows 2 and the repeat 3, and footnote 1's text follows the endnote's because the
// endnote was referenced earlier.
TEST(Notes, FollowTheBodyInReferenceOrderAndView) {
  const QString body =
      para(run(QStringLiteral("A")) + reference("footnote", 2) + run(QStringLiteral(" B")) +
           reference("endnote", 1)) +
      para(run(QStringLiteral("C")) + QStringLiteral(R"(<w:del w:id="7" w:author="A">)") +
           reference("footnote", 1) + QStringLiteral("</w:del>") + reference("footnote", 2));
  const struct {
    RevisionMode mode;
    QString text;
  } cases[] = {
      // A note referenced twice is read once, at its first reference.
      {RevisionMode::Accept, QStringLiteral("A1 Bi\nC2\n1 Second, added\ntwo paragraphs.\ni End.\n")},
      {RevisionMode::Reject,
       QStringLiteral("A1 Bi\nC23\n1 Second, \ntwo paragraphs.\ni End.\n2 First note.\n")},
  };
  for (const auto &c : cases) {
    const BuiltModel m = buildModel(withNotes(body), c.mode);
    EXPECT_EQ(m.m.text, c.text) << revisionModeName(c.mode).toStdString();
    // The body has two paragraphs, so the first note block has index 2 in both views.
    EXPECT_EQ(m.word().notesAt, 2u) << revisionModeName(c.mode).toStdString();
    // Every note number, in the body and opening a note, is an automatic label.
    for (const RoleRange &role : m.m.roles) {
      EXPECT_EQ(role.role, TextRole::Label);
      const QString number = m.m.text.mid(role.s, role.e - role.s);
      // toInt gives 0 for text that is not a number, and the size check fails a range that also
      // takes in the space after the number.
      EXPECT_TRUE(number == u"i" || (number.toInt() > 0 && number.size() == 1))
          << number.toStdString();
    }
    // Accept has three numbers in the body (1, i, 2) and two opening notes (1, i); Reject has four
    // (1, i, 2, 3) and three (1, i, 2).
    EXPECT_EQ(m.m.roles.size(), c.mode == RevisionMode::Accept ? 5u : 7u);
  }
}

// The header's reference takes number 1 and shows it, yet the text of footnote 1 is not appended.
// The relationship id h must be the same in the sectPr and in docRels for the header to be found.
TEST(Notes, OnlyTheBodysReferencesAddNotes) {
  DocxParts parts = withNotes(para(run(QStringLiteral("x"))));
  parts.body +=
      QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="h"/></w:sectPr>)");
  parts.docRels = QStringLiteral(R"(<Relationship Id="h" Type="t" Target="header1.xml"/>)");
  parts.extra.emplace_back(QStringLiteral("word/header1.xml"),
                           QStringLiteral("<w:hdr%1>%2</w:hdr>")
                               .arg(QString::fromUtf8(WORD_NAMESPACES),
                                    para(run(QStringLiteral("H")) + reference("footnote", 1)))
                               .toUtf8());
  const BuiltModel m = buildModel(parts);
  // A reference to a missing note, or a separator, adds nothing either.
  EXPECT_EQ(m.m.text, QStringLiteral("H1\nx\n"));
  const BuiltModel dangling =
      buildModel(withNotes(para(reference("footnote", 5) + reference("footnote", -1))));
  // Both references still use up a number, hence 1 and 2, but no block is added, so notesAt equals
  // the block count.
  EXPECT_EQ(dangling.m.text, QStringLiteral("12\n"));
  EXPECT_EQ(dangling.word().notesAt, dangling.word().blocks.size());
}

// The starred reference yields no number, and neither does the footnoteRef inside its note; both
// stars are plain run text. Footnote 2 is therefore number 1, and the two labels are that 1 in the
// body and at the note's start.
TEST(Notes, ACustomMarkStandsForTheNumberAndTakesNoneFromTheCount) {
  DocxParts parts;
  parts.body = para(run(QStringLiteral("a")) +
                    QStringLiteral(R"(<w:r><w:footnoteReference w:customMarkFollows="1" w:id="1"/>)"
                                   R"(<w:t>*</w:t></w:r>)") +
                    reference("footnote", 2));
  parts.extra = {
      {QStringLiteral("word/footnotes.xml"),
       notesPart("footnote", QStringLiteral(R"(<w:footnote w:id="1">)") +
                                 para(QStringLiteral(R"(<w:r><w:footnoteRef/><w:t>*</w:t></w:r>)") +
                                      run(QStringLiteral(" starred"))) +
                                 QStringLiteral(R"(</w:footnote><w:footnote w:id="2">)") +
                                 para(run(QStringLiteral("plain"))) +
                                 QStringLiteral("</w:footnote>"))}};
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.m.text, QStringLiteral("a*1\n* starred\n1 plain\n"));
  EXPECT_EQ(m.m.roles.size(), 2u);
}

// Each note is referenced twice in a row, so note k opens with number 2k - 1 and the last one,
// 3000, with 5999. The labels are 6000 references plus 3000 note openings, 9000 in all.
TEST(Notes, ThousandsAreEachReadOnce) {
  constexpr int COUNT = 3000;
  QString body, notes;
  for (int k = 1; k <= COUNT; ++k) {
    body += reference("footnote", k) + reference("footnote", k);
    notes += QStringLiteral(R"(<w:footnote w:id="%1">)").arg(k) + para(run(QStringLiteral("n"))) +
             QStringLiteral("</w:footnote>");
  }
  DocxParts parts;
  parts.body = para(body);
  parts.extra = {{QStringLiteral("word/footnotes.xml"), notesPart("footnote", notes)}};
  const BuiltModel m = buildModel(parts);
  EXPECT_EQ(m.word().blocks.size() - m.word().notesAt, size_t(COUNT));
  EXPECT_EQ(m.m.roles.size(), size_t(3 * COUNT));
  EXPECT_TRUE(m.m.text.endsWith(QStringLiteral("\n%1 n\n").arg(2 * COUNT - 1)));
}

} // namespace
} // namespace tessaro::test
