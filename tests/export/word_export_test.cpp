// The Word export as a whole: the new version's own tracked changes, the parts copied unchanged,
// the file written into place, the download's name and note.
#include "export/word_export.h"

#include "export_fixture.h"
#include "export/zip_writer.h"
#include "word/docx_package.h"
#include "word/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace tessaro::test {
namespace {

// Runs the whole export on small documents built in memory and opens the resulting archive again.
// Most tests hand exportPair the original, the new version and the new version's bytes; accepting
// the result must give the new version as it was shown, and rejecting it the original. The others
// compare entries with their source, or look for parts that have to be gone together with their
// content types and relationships. TRACKED reads "kept added" when its own changes are accepted
// and "kept removed" when they are rejected.
const QString TRACKED =
    "<w:p><w:r><w:t xml:space=\"preserve\">kept </w:t></w:r>"
    "<w:ins w:id=\"7\" w:author=\"Ada\"><w:r><w:t>added</w:t></w:r></w:ins>"
    "<w:del w:id=\"8\" w:author=\"Ada\"><w:r><w:delText>removed</w:delText></w:r></w:del></w:p>";

TEST(WordExport, NewVersionsOwnRevisionsAreAppliedAsShown) {
  const QByteArray revised = minimalDocx(TRACKED);
  const QByteArray original =
      minimalDocx(QStringLiteral("<w:p><w:r><w:t>kept other</w:t></w:r></w:p>"));
  // The mode in which the new version was viewed decides what its own revisions turn into. The
  // differences from "kept other" are then marked on top of that text.
  for (const auto &[mode, shown] :
       {std::pair{"accept", "kept added"}, std::pair{"reject", "kept removed"}}) {
    const QByteArray out = exportPair(
        docxSide(original), docxSide(revised, *revisionModeFromName(QString::fromLatin1(mode))), revised);
    EXPECT_EQ(viewText(out, RevisionMode::Accept), shown) << mode;
    EXPECT_EQ(viewText(out, RevisionMode::Reject), "kept other") << mode;
    const XmlDoc doc = partOf(out);
    // The export marks its differences with the same elements, so their presence is fine and the
    // author tells them from the earlier ones.
    for (const auto &group :
         groupsNamed(*doc, {"ins", "del", "moveFrom", "moveTo", "rPrChange"}, W)) {
      for (pugi::xml_node e : group) {
        EXPECT_STREQ(wa(e, "author").value(), "Tessaro") << mode; // none of Ada's remain
      }
    }
  }
}

TEST(WordExport, OtherEntriesAreCopiedByteForByte) {
  // The fields are filled by position: the body, the styles, three left empty, then the extra
  // entries. The image's length is given because its bytes include a zero, which would otherwise
  // end the string early.
  DocxParts spec{
      QStringLiteral("<w:p><w:r><w:t>one 2</w:t></w:r></w:p>"),
      QStringLiteral("<w:style w:styleId=\"X\"/>"),
      {},
      {},
      {},
      {{QStringLiteral("word/media/image1.png"), QByteArray("\x89PNG\r\n\x1a\n\0\1", 10)}}};
  const QByteArray revised = minimalDocx(spec);
  const QByteArray out =
      exportPair(textSide(QStringLiteral("one two")), docxSide(revised), revised);
  const ZipArchive in = openZip(revised), got = openZip(out);
  // Compares the order of the entries as well as their names.
  EXPECT_EQ(names(got), names(in));
  for (const QString &name : names(in)) {
    const ZipRawEntry a = raw(in, name), b = raw(got, name);
    // This is the one entry the export rewrites here, so it is checked for its XML declaration and
    // not for equal bytes.
    if (name == u"word/document.xml") {
      EXPECT_TRUE(text(got, name)->startsWith(u"<?xml"));
      continue;
    }
    // These are the bytes as stored in the archive, so an entry unpacked and compressed again
    // could differ even with the same content.
    EXPECT_EQ(QByteArray(a.data.data(), a.data.size()), QByteArray(b.data.data(), b.data.size()))
        << name.toStdString();
    EXPECT_EQ(a.crc, b.crc);
    EXPECT_EQ(a.method, b.method);
  }
}

TEST(WordExport, HeaderAndFooterShownAreRewrittenToo) {
  const QString hdrNs = QString::fromUtf8(WORD_NAMESPACES);
  DocxParts spec;
  // The reference, the relationship and the part are tied by rIdH and header1.xml; all three must
  // agree for the header to be found.
  spec.body = QStringLiteral("<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr>"
                             "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
  spec.docRels =
      QStringLiteral("<Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>");
  spec.extra = {{QStringLiteral("word/header1.xml"),
                 QStringLiteral("<w:hdr%1><w:p><w:r><w:t>new head</w:t></w:r></w:p></w:hdr>")
                     .arg(hdrNs)
                     .toUtf8()}};
  const QByteArray revised = minimalDocx(spec);
  const QByteArray out =
      exportPair(textSide(QStringLiteral("old head\nbody\n")), docxSide(revised), revised);
  // The header's text counts as the first line of the document, so "old head" is compared with
  // "new head" and not with the body.
  EXPECT_EQ(viewText(out, RevisionMode::Reject), "old head\nbody");
  // The deletion has to be recorded in the header part itself.
  EXPECT_TRUE(firstNamed(*partOf(out, QStringLiteral("word/header1.xml")), "del", W));
}

TEST(WordExport, ANewVersionThatCannotBeReadAgainFails) {
  const QByteArray revised = minimalDocx(QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r></w:p>"));
  std::array<Side, 2> sides{textSide(QStringLiteral("b")), docxSide(revised)};
  // The side was read from memory; the path is changed afterwards so that going back to the file
  // fails.
  sides[1].file.path = QStringLiteral("/nonexistent/gone.docx");
  // The first call is given no bytes of the new version and has just the path to go by. The second
  // gets bytes that are not an archive.
  EXPECT_THROW(wordWithRevisions(sides[0], sides[1], {}, EXPORT_WHEN), std::runtime_error);
  EXPECT_ANY_THROW(wordWithRevisions(sides[0], sides[1], QByteArray("not a zip"), {}, EXPORT_WHEN));
}

TEST(WordExport, DownloadNameAndNote) {
  // The extension is matched whatever its case. A .docx or .pdf ending is replaced, while
  // "a.b.txt" is kept whole and the suffix follows it.
  EXPECT_EQ(wordDownloadName(QStringLiteral("Contratto.DOCX")), "Contratto - con revisioni.docx");
  EXPECT_EQ(wordDownloadName(QStringLiteral("scan.pdf")), "scan - con revisioni.docx");
  EXPECT_EQ(wordDownloadName(QStringLiteral("a.b.txt")), "a.b.txt - con revisioni.docx");

  Side pdf;
  pdf.kind = DocKind::Pdf;
  EXPECT_EQ(wordNote(pdf), "Dal PDF arriva solo il testo: la formattazione è semplificata");
  // The note speaks of existing revisions when the file has some, so this side needs TRACKED and
  // the empty paragraph below does not.
  Side tracked = docxSide(minimalDocx(TRACKED), RevisionMode::Reject);
  EXPECT_EQ(wordNote(tracked),
            "Le revisioni già presenti nel file vengono rifiutate, come le vedi ora");
  // Changing the mode alone is enough to change the note; the model is not built again.
  tracked.mode = RevisionMode::Accept;
  EXPECT_EQ(wordNote(tracked),
            "Le revisioni già presenti nel file vengono accettate, come le vedi ora");
  EXPECT_EQ(wordNote(docxSide(minimalDocx(QStringLiteral("<w:p/>")))),
            "La nuova versione, con le differenze da accettare o rifiutare");
}

// The recorded CRC of entry `name` changed, in its local header and in the central directory, as
// a damaged archive has it.
QByteArray withBadCrc(QByteArray zip, const QByteArray &name) {
  // Offsets from each signature to the CRC and to the name. The fixed part of a local header is 30
  // bytes and that of a central directory entry 46, and the name follows directly.
  for (const auto &[signature, crcAt, nameAt] :
       {std::tuple{QByteArray("PK\3\4"), 14, 30}, std::tuple{QByteArray("PK\1\2"), 16, 46}}) {
    // Continues after the four signature bytes, so the search moves on after each hit.
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
      // Picks the wanted entry, and also passes over signature bytes that happen to occur inside
      // compressed data.
      if (zip.mid(at + nameAt, name.size()) == name) {
        // XOR with a non-zero value always changes the byte. The content stays as it was and no
        // longer matches its recorded checksum.
        zip[at + crcAt] = static_cast<char>(zip[at + crcAt] ^ 0x5a);
      }
    }
  }
  return zip;
}

TEST(WordExport, SignaturesAndDamagedEntriesNeverReachTheExport) {
  DocxParts spec;
  spec.body = QStringLiteral("<w:p><w:r><w:t>one 2</w:t></w:r></w:p>");
  // Gives the damaged part a relationship, so that its removal can be checked at the end.
  spec.docRels = QStringLiteral(
      "<Relationship Id=\"rIdWeb\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/webSettings\" Target=\"webSettings.xml\"/>");
  spec.extra = {
      {QStringLiteral("word/webSettings.xml"), QByteArray("<w:webSettings/>")},
      {QStringLiteral("_xmlsignatures/origin.sigs"), QByteArray()},
      {QStringLiteral("_xmlsignatures/sig1.xml"), QByteArray("<Signature/>")},
      {QStringLiteral("_xmlsignatures/_rels/origin.sigs.rels"), QByteArray("<Relationships/>")}};
  auto parts = docxParts(spec);
  // The parts are changed by reference before zipping: the signature and the web settings must be
  // declared as in a real package, or their absence from the output would prove nothing.
  for (auto &[name, content] : parts) {
    if (name == u"[Content_Types].xml") {
      content.replace("</Types>",
                      "<Default Extension=\"sigs\" ContentType=\"application/"
                      "vnd.openxmlformats-package.digital-signature-origin\"/>"
                      "<Override PartName=\"/_xmlsignatures/sig1.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-package.digital-signature-xmlsignature+xml\"/>"
                      "<Override PartName=\"/word/webSettings.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml\"/>"
                      "</Types>");
    } else if (name == u"_rels/.rels") {
      content.replace("</Relationships>",
                      "<Relationship Id=\"rIdSig\" Type=\"http://schemas.openxmlformats.org/"
                      "package/2006/relationships/digital-signature/origin\" "
                      "Target=\"_xmlsignatures/origin.sigs\"/></Relationships>");
    }
  }
  // The checksum is altered in the finished archive, since buildDocx works from the parts'
  // content.
  const QByteArray revised = withBadCrc(buildDocx(parts), "word/webSettings.xml");
  const QByteArray out =
      exportPair(textSide(QStringLiteral("one two")), docxSide(revised), revised);
  const ZipArchive zip = openZip(out);
  for (const QString &name : names(zip)) {
    EXPECT_FALSE(name.contains(u"signature") || name.startsWith(u"_xmlsignatures") ||
                 name.contains(u"webSettings"))
        << name.toStdString();
    const std::optional<QByteArray> inflated = bytes(zip, name);
    ASSERT_TRUE(inflated) << name.toStdString();
    // The checksum is worked out again from the unpacked content, so a wrong value carried over
    // from the source would show.
    EXPECT_EQ(crc32(*inflated), zip.entries.value(name).crc) << name.toStdString();
  }
  // A dropped part must also lose its content type and its relationship, or the package would
  // refer to something it does not contain.
  const QString types = *text(zip, QStringLiteral("[Content_Types].xml"));
  EXPECT_FALSE(types.contains(u"digital-signature"));
  EXPECT_FALSE(types.contains(u"webSettings"));
  EXPECT_FALSE(text(zip, QStringLiteral("_rels/.rels"))->contains(u"digital-signature"));
  EXPECT_FALSE(text(zip, QStringLiteral("word/_rels/document.xml.rels"))->contains(u"webSettings"));
  // Dropping these parts must not disturb the comparison of the body.
  EXPECT_EQ(viewText(out, RevisionMode::Reject), "one two");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// A .docm: macro-enabled main part, a VBA project with its relationships and data.
QByteArray macroDocument() {
  DocxParts spec;
  spec.body = QStringLiteral("<w:p><w:r><w:t>one 2</w:t></w:r></w:p>");
  spec.docRels = QStringLiteral(
      "<Relationship Id=\"rIdVba\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
      "vbaProject\" Target=\"vbaProject.bin\"/>");
  // As with the image above, the length is given because the bytes include a zero.
  spec.extra = {{QStringLiteral("word/vbaProject.bin"), QByteArray("\xD0\xCF\x11\xE0\0\1", 6)},
                {QStringLiteral("word/_rels/vbaProject.bin.rels"), QByteArray("<Relationships/>")},
                {QStringLiteral("word/vbaData.xml"), QByteArray("<wne:vbaSuppData/>")}};
  auto parts = docxParts(spec);
  for (auto &[name, content] : parts) {
    if (name == u"[Content_Types].xml") {
      content.replace("wordprocessingml.document.main+xml",
                      "application/vnd.ms-word.document.macroEnabled.main+xml");
      // Declares both macro parts, so the export has entries to remove from the content types and
      // not just files to leave out.
      content.replace("</Types>", "<Override PartName=\"/word/vbaProject.bin\" "
                                  "ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                                  "<Override PartName=\"/word/vbaData.xml\" "
                                  "ContentType=\"application/vnd.ms-word.vbaData+xml\"/></Types>");
    }
  }
  return buildDocx(parts);
}

TEST(WordExport, MacrosNeverReachTheExport) {
  const QByteArray revised = macroDocument();
  const QByteArray out =
      exportPair(textSide(QStringLiteral("one two")), docxSide(revised), revised);
  const ZipArchive zip = openZip(out);
  for (const QString &name : names(zip)) {
    // One test on the name covers the project, its relationships and its data, as all three
    // contain "vba".
    EXPECT_FALSE(name.contains(u"vba")) << name.toStdString();
  }
  const QString types = *text(zip, QStringLiteral("[Content_Types].xml"));
  EXPECT_FALSE(types.contains(u"macroEnabled"));
  EXPECT_FALSE(types.contains(u"vba"));
  // The download is named .docx, so the main part has to declare the macro-free type; Word does
  // not open a .docx whose main part is declared macro-enabled.
  EXPECT_TRUE(types.contains(
      u"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
      u"wordprocessingml.document.main+xml"));
  EXPECT_FALSE(text(zip, QStringLiteral("word/_rels/document.xml.rels"))->contains(u"vba"));
  EXPECT_EQ(viewText(out, RevisionMode::Reject), "one two");
  // A .docm ending is replaced like .docx, in keeping with the macros being left out.
  EXPECT_EQ(wordDownloadName(QStringLiteral("macro.docm")), "macro - con revisioni.docx");
}

} // namespace
} // namespace tessaro::test
