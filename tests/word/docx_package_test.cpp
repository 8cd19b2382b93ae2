#include "word/docx_package.h"

#include "core/limits.h"
#include "core/records.h"
#include "support/docx_builder.h"
#include "word/iso_date.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::DocxParts;
using test::minimalDocx;
using Parts = std::vector<std::pair<QString, QByteArray>>;

const QByteArray PNG("\x89PNG\r\n\x1a\n fake", 14);

QByteArray relsPart(const QString &inner) {
  return (QStringLiteral(
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
          inner + QStringLiteral("</Relationships>"))
      .toUtf8();
}

QString rel(const QString &id, const QString &target, const QString &mode = {}) {
  return QStringLiteral(R"(<Relationship Id="%1" Type="t" Target="%2"%3/>)")
      .arg(id, target,
           mode.isEmpty() ? QString() : QStringLiteral(R"( TargetMode="%1")").arg(mode));
}

QByteArray hdr(const char *root, const QString &text) {
  return QStringLiteral(R"(<w:%1%2><w:p><w:r><w:t>%3</w:t></w:r></w:p></w:%1>)")
      .arg(QLatin1String(root), QString::fromUtf8(test::WORD_NAMESPACES), text)
      .toUtf8();
}

void expectUserError(const QByteArray &file, const QString &shown) {
  try {
    loadDocx(file);
    FAIL() << "loaded";
  } catch (const UserError &e) {
    EXPECT_EQ(e.message(), shown);
  }
}

TEST(LoadDocx, RefusesFilesWithoutAMainDocument) {
  expectUserError(QByteArray("not a zip at all, just text"),
                  QStringLiteral("Il file non è un documento Word valido (.docx)."));
  const QString missing =
      QStringLiteral("Il file non sembra un documento Word: manca il contenuto principale.");
  expectUserError(test::buildDocx({{QStringLiteral("word/styles.xml"), "<x/>"}}), missing);
  expectUserError(test::buildDocx({{QStringLiteral("word/document.xml"), ""}}), missing);
  expectUserError(test::buildDocx({{QStringLiteral("Word/Document.xml"), "<x/>"}}), missing);
}

// The parts of a minimal package with one of them replaced.
Parts withPart(const QString &path, const QByteArray &content) {
  Parts parts = test::docxParts(DocxParts{QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>"),
                                          QStringLiteral("<w:style w:styleId=\"A\"/>"),
                                          {},
                                          {},
                                          {},
                                          {}});
  bool found = false;
  for (auto &[name, bytes] : parts) {
    if (name == path) {
      bytes = content;
      found = true;
    }
  }
  if (!found) {
    parts.emplace_back(path, content);
  }
  return parts;
}

const QString NOT_VALID = QStringLiteral("Il file non è un documento Word valido (.docx).");

// A compound file where a package is expected: a password-protected Word document holds its
// package encrypted in one, an old .doc file is one. Each is told for what it is.
TEST(LoadDocx, CompoundFilesAreToldApart) {
  const QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const auto utf16 = [](const char16_t *name) {
    const QString s = QString::fromUtf16(name);
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
  };
  const std::pair<QByteArray, const char *> cases[] = {
      {header + QByteArray(504, '\0') + utf16(u"EncryptionInfo") + QByteArray(50, '\0') +
           utf16(u"EncryptedPackage") + QByteArray(1000, '\x42'),
       "Il documento Word è protetto da password."},
      {header + QByteArray(504, '\0') + utf16(u"WordDocument") + QByteArray(1000, '\x42'),
       "I file .doc non sono supportati: salvali come .docx da Word."},
      {header, "I file .doc non sono supportati: salvali come .docx da Word."},
  };
  for (const auto &[bytes, shown] : cases) {
    try {
      loadDocx(bytes);
      ADD_FAILURE() << "read: " << shown;
    } catch (const UserError &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(shown));
    }
  }
}

TEST(LoadDocx, DamagedPackagesAreRefusedAsNotValidWordFiles) {
  const QByteArray good = test::buildDocx(withPart(QStringLiteral("word/x"), "x"));
  // The end record survives, the directory after its first 30 bytes does not.
  const qsizetype end = good.size() - 22;
  uint32_t dirOffset = 0;
  for (int k = 3; k >= 0; --k) {
    dirOffset = (dirOffset << 8) | static_cast<uint8_t>(good[end + 16 + k]);
  }
  const QByteArray cutDirectory = good.left(dirOffset + 30) + good.mid(end);
  QByteArray deepNesting = QByteArray("<w:document xmlns:w=\"") + W + "\"><w:body>";
  deepNesting += QByteArray("<w:p>").repeated(limits::XML_MAX_DEPTH) +
                 QByteArray("</w:p>").repeated(limits::XML_MAX_DEPTH) + "</w:body></w:document>";
  // Damage to the main part's compressed bytes, and a main part far larger than recorded.
  const auto mainEntry = [](const QByteArray &file) {
    return openZip(file).entries.value(QStringLiteral("word/document.xml"));
  };
  QByteArray corrupt = good;
  const ZipEntry doc = mainEntry(good);
  corrupt.replace(doc.off + 30 + 17, 8, QByteArray(8, '\xFF'));
  QByteArray bomb = test::buildDocx(
      withPart(QStringLiteral("word/document.xml"),
               QByteArray("<w:document xmlns:w=\"") + W + "\"><w:body><w:p><w:r><w:t>" +
                   QByteArray(limits::ZIP_MAX_INFLATE_OVERRUN + 100, 'a') +
                   "</w:t></w:r></w:p></w:body></w:document>"));
  const qsizetype central = bomb.lastIndexOf("word/document.xml") - 46;
  for (int k = 0; k < 4; ++k) {
    bomb[central + 24 + k] = k == 0 ? '\x10' : '\0'; // recorded as 16 bytes
  }
  const std::pair<const char *, QByteArray> cases[] = {
      {"corrupt DEFLATE data", corrupt},
      {"an entry inflating past its recorded size", bomb},
      {"a main part with a DOCTYPE",
       test::buildDocx(withPart(QStringLiteral("word/document.xml"), "<!DOCTYPE d><d/>"))},
      {"a main part that lost a closing tag",
       test::buildDocx(withPart(QStringLiteral("word/document.xml"),
                                QByteArray("<w:document xmlns:w=\"") + W +
                                    "\"><w:body><w:p><w:r><w:t>a</w:t></w:r></w:body>"))},
      {"a main part cut in half",
       test::buildDocx(withPart(QStringLiteral("word/document.xml"),
                                QByteArray("<w:document xmlns:w=\"") + W + "\"><w:body><w:p>"))},
      {"a main part nested past the limit",
       test::buildDocx(withPart(QStringLiteral("word/document.xml"), deepNesting))},
      {"a styles part that is not XML",
       test::buildDocx(withPart(QStringLiteral("word/styles.xml"), "<w:styles"))},
      {"a main part in no known namespace",
       test::buildDocx(
           withPart(QStringLiteral("word/document.xml"), "<document><body/></document>"))},
      {"a relationship without a Target",
       test::buildDocx(withPart(QStringLiteral("word/_rels/document.xml.rels"),
                                relsPart(QStringLiteral(R"(<Relationship Id="r" Type="t"/>)"))))},
      {"a truncated central directory", cutDirectory},
      {"an archive cut before its end", good.left(good.size() / 2) + good.right(22)},
  };
  for (const auto &[what, file] : cases) {
    SCOPED_TRACE(what);
    expectUserError(file, NOT_VALID);
  }
}

// Damage to one entry's data: its checksum in the central directory, or its compressed bytes.
QByteArray withBadChecksum(QByteArray file, const QString &name) {
  const qsizetype central = file.lastIndexOf(name.toUtf8()) - 46;
  file[central + 16] = static_cast<char>(file[central + 16] ^ 1);
  return file;
}
QByteArray withCorruptData(QByteArray file, const QString &name) {
  const ZipEntry e = openZip(file).entries.value(name);
  file.replace(e.off + 30 + name.toUtf8().size(), 8, QByteArray(8, '\xFF'));
  return file;
}

TEST(LoadDocx, ADamagedPartIsLeftOutNamedAndTheRestRead) {
  DocxParts spec;
  spec.body = QStringLiteral(R"(<w:p><w:r><w:t>Corpo</w:t></w:r></w:p>)"
                             R"(<w:sectPr><w:headerReference w:type="default" r:id="h"/></w:sectPr>)");
  spec.styles = QStringLiteral(R"(<w:style w:styleId="A"/>)");
  spec.docRels = rel(QStringLiteral("h"), QStringLiteral("header1.xml")) +
                 rel(QStringLiteral("i"), QStringLiteral("media/image1.png"));
  spec.extra = {{QStringLiteral("word/header1.xml"), hdr("hdr", QStringLiteral("Testata"))},
                {QStringLiteral("word/media/image1.png"), PNG}};
  const QByteArray good = minimalDocx(spec);
  const struct {
    const char *entry;
    bool header, picture, styles; // what is still read
  } cases[] = {
      {"word/header1.xml", false, true, true},
      {"word/media/image1.png", true, false, true},
      {"word/styles.xml", true, true, false},
      // Without the main part's relationships its header and pictures are not found.
      {"word/_rels/document.xml.rels", false, false, true},
  };
  for (const auto &c : cases) {
    const QString entry = QString::fromLatin1(c.entry);
    for (const QByteArray &file : {withBadChecksum(good, entry), withCorruptData(good, entry)}) {
      SCOPED_TRACE(c.entry);
      const auto pkg = loadDocx(file);
      EXPECT_EQ(pkg->damagedParts, std::vector<QString>{entry});
      EXPECT_EQ(qs(firstNamed(*pkg->doc, "t").text().get()), QStringLiteral("Corpo"));
      EXPECT_EQ(pkg->header.has_value(), c.header);
      EXPECT_EQ(pkg->media.contains(QStringLiteral("word/media/image1.png")), c.picture);
      EXPECT_EQ(pkg->styles.raw.contains(QStringLiteral("A")), c.styles);
    }
  }
  EXPECT_TRUE(loadDocx(good)->damagedParts.empty());
  // Nothing is left to compare without the main part.
  const QString main = QStringLiteral("word/document.xml");
  expectUserError(withBadChecksum(good, main), NOT_VALID);
  expectUserError(withCorruptData(good, main), NOT_VALID);
}

TEST(LoadDocx, AMinimalPackageHasEmptyOptionalFields) {
  const auto pkg = loadDocx(minimalDocx(QStringLiteral("<w:p><w:r><w:t>Ciao</w:t></w:r></w:p>")));
  EXPECT_TRUE(firstNamed(*pkg->doc, "t"));
  EXPECT_FALSE(pkg->header);
  EXPECT_FALSE(pkg->footer);
  EXPECT_FALSE(pkg->modified);
  EXPECT_FALSE(pkg->theme.minor);
  EXPECT_TRUE(pkg->styles.raw.isEmpty());
  EXPECT_FALSE(pkg->styles.part);
  EXPECT_TRUE(pkg->numbering.abs.isEmpty());
  EXPECT_EQ(pkg->revs.count, 0);
  EXPECT_TRUE(pkg->media.empty());
}

TEST(RelsOf, ResolvesTargetsAgainstThePartsFolder) {
  const QByteArray file = test::buildDocx(
      {{QStringLiteral("word/document.xml"), "<d/>"},
       {QStringLiteral("word/_rels/document.xml.rels"),
        relsPart(rel(QStringLiteral("a"), QStringLiteral("../media/image1.png")) +
                 rel(QStringLiteral("b"), QStringLiteral("/word/media/a.png")) +
                 rel(QStringLiteral("c"), QStringLiteral("https://example.org/x.png"),
                     QStringLiteral("External")) +
                 rel(QStringLiteral("d"), QStringLiteral("./sub//../x%20y.xml")) +
                 rel(QStringLiteral("e"), QStringLiteral("../../../../top.xml")) +
                 rel(QStringLiteral("a"), QStringLiteral("media/again.png")))}});
  const Rels rels = relsOf(openZip(file), QStringLiteral("word/document.xml"));
  std::vector<std::pair<QString, QString>> got(rels.begin(), rels.end());
  EXPECT_EQ(got, (std::vector<std::pair<QString, QString>>{
                     {QStringLiteral("a"), QStringLiteral("word/media/again.png")},
                     {QStringLiteral("b"), QStringLiteral("word/media/a.png")},
                     {QStringLiteral("d"), QStringLiteral("word/x%20y.xml")},
                     {QStringLiteral("e"), QStringLiteral("top.xml")}}));
  EXPECT_TRUE(relsOf(openZip(file), QStringLiteral("word/header1.xml")).empty());
}

// A package whose last section references headers and footers of the given types.
QByteArray withReferences(const std::vector<QString> &types) {
  DocxParts spec;
  QString refs;
  Parts extra;
  for (size_t k = 0; k < types.size(); ++k) {
    const QString n = QString::number(k + 1);
    refs += QStringLiteral(R"(<w:headerReference w:type="%1" r:id="h%2"/>)").arg(types[k], n);
    refs += QStringLiteral(R"(<w:footerReference w:type="%1" r:id="f%2"/>)").arg(types[k], n);
    spec.docRels += rel(QStringLiteral("h") + n, QStringLiteral("header%1.xml").arg(n)) +
                    rel(QStringLiteral("f") + n, QStringLiteral("footer%1.xml").arg(n));
    extra.emplace_back(QStringLiteral("word/header%1.xml").arg(n), hdr("hdr", types[k]));
    extra.emplace_back(QStringLiteral("word/footer%1.xml").arg(n), hdr("ftr", types[k]));
  }
  // A section inside a paragraph (an earlier section) is not drawn, but its header is compared.
  spec.body =
      QStringLiteral(R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="h1"/>)"
                     R"(</w:sectPr></w:pPr></w:p><w:sectPr>)") +
      refs + QStringLiteral("</w:sectPr>");
  spec.extra = extra;
  return minimalDocx(spec);
}

std::vector<QString> textsOf(const std::vector<PackagePart> &parts) {
  std::vector<QString> out;
  for (const PackagePart &part : parts) {
    out.push_back(qs(firstNamed(*part.doc, "t").text().get()));
  }
  return out;
}

TEST(LoadDocx, ChoosesTheDefaultThenFirstThenAnyHeaderAndFooter) {
  const struct {
    std::vector<QString> types;
    const char *chosen;
    std::vector<QString> others; // each part once, in section order, the drawn one left out
  } cases[] = {
      {{QStringLiteral("even"), QStringLiteral("first"), QStringLiteral("default")},
       "default",
       {QStringLiteral("even"), QStringLiteral("first")}},
      {{QStringLiteral("even"), QStringLiteral("first")}, "first", {QStringLiteral("even")}},
      {{QStringLiteral("even")}, "even", {}}};
  for (const auto &c : cases) {
    const auto pkg = loadDocx(withReferences(c.types));
    ASSERT_TRUE(pkg->header && pkg->footer) << c.chosen;
    EXPECT_STREQ(firstNamed(*pkg->header->doc, "t").text().get(), c.chosen);
    EXPECT_STREQ(firstNamed(*pkg->footer->doc, "t").text().get(), c.chosen);
    EXPECT_TRUE(pkg->header->path.startsWith(QStringLiteral("word/header")));
    EXPECT_EQ(textsOf(pkg->otherHeaders), c.others) << c.chosen;
    EXPECT_EQ(textsOf(pkg->otherFooters), c.others) << c.chosen;
  }
  EXPECT_FALSE(loadDocx(withReferences({}))->header);
}

TEST(LoadDocx, CollectsPicturesOnceByExtension) {
  DocxParts spec;
  spec.body =
      QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="h"/></w:sectPr>)");
  spec.docRels = rel(QStringLiteral("i1"), QStringLiteral("media/image1.png")) +
                 rel(QStringLiteral("i2"), QStringLiteral("media/logo.SVG")) +
                 rel(QStringLiteral("i3"), QStringLiteral("media/chart.emf")) +
                 rel(QStringLiteral("i4"), QStringLiteral("media/missing.jpg")) +
                 rel(QStringLiteral("h"), QStringLiteral("header1.xml"));
  spec.extra = {{QStringLiteral("word/header1.xml"), hdr("hdr", QStringLiteral("H"))},
                {QStringLiteral("word/_rels/header1.xml.rels"),
                 relsPart(rel(QStringLiteral("x"), QStringLiteral("media/image1.png")) +
                          rel(QStringLiteral("y"), QStringLiteral("media/photo.JPEG")))},
                {QStringLiteral("word/media/image1.png"), PNG},
                {QStringLiteral("word/media/logo.SVG"), "<svg/>"},
                {QStringLiteral("word/media/chart.emf"), "emf"},
                {QStringLiteral("word/media/photo.JPEG"), "jpeg"}};
  const auto pkg = loadDocx(minimalDocx(spec));
  std::vector<QString> paths;
  for (const auto &[path, pic] : pkg->media) {
    paths.push_back(path);
  }
  EXPECT_EQ(paths, (std::vector<QString>{QStringLiteral("word/media/image1.png"),
                                         QStringLiteral("word/media/logo.SVG"),
                                         QStringLiteral("word/media/photo.JPEG")}));
  EXPECT_EQ(pkg->media.find(QStringLiteral("word/media/image1.png"))->bytes, PNG);
  EXPECT_EQ(pkg->media.find(QStringLiteral("word/media/logo.SVG"))->type,
            QStringLiteral("image/svg+xml"));
  EXPECT_TRUE(pkg->media.find(QStringLiteral("word/media/image1.png"))->type.isEmpty());
}

TEST(LoadDocx, SummarisesRevisionsInsertionsFirst) {
  const auto pkg = loadDocx(minimalDocx(QStringLiteral(
      R"(<w:p><w:del w:id="2" w:author="B"/><w:ins w:id="1" w:author="A"/><w:ins w:id="2"/>)"
      R"(<w:ins w:id="3" w:author="B"/><w:r><w:rPr><w:rPrChange w:id="9" w:author="C"/></w:rPr></w:r>)"
      R"(<w:moveTo w:author="D"/><w:moveFrom w:author=""/><x:ins xmlns:x="urn:other" w:id="7" w:author="E"/></w:p>)")));
  EXPECT_EQ(pkg->revs.count, 4); // ids 1, 2, 3 and the one absent id
  EXPECT_EQ(pkg->revs.authors,
            (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
}

TEST(LoadDocx, ReadsTheModifiedDateAndThemeFonts) {
  DocxParts spec;
  spec.body = QStringLiteral("<w:p/>");
  spec.core = QStringLiteral(
      R"(<dc:title>x</dc:title><dcterms:modified xsi:type="dcterms:W3CDTF"> 2024-03-05T10:20:00Z </dcterms:modified>)");
  spec.extra = {
      {QStringLiteral("word/theme/theme1.xml"),
       R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:fontScheme>)"
       R"(<a:majorFont><a:latin typeface="Calibri Light"/></a:majorFont>)"
       R"(<a:minorFont><a:ea typeface=""/><a:latin typeface="Aptos"/></a:minorFont>)"
       R"(</a:fontScheme></a:themeElements></a:theme>)"}};
  const auto pkg = loadDocx(minimalDocx(spec));
  ASSERT_TRUE(pkg->modified);
  EXPECT_EQ(*pkg->modified, QDateTime(QDate(2024, 3, 5), QTime(10, 20), QTimeZone::utc()));
  EXPECT_EQ(pkg->theme.minor, QStringLiteral("Aptos"));
  EXPECT_EQ(pkg->theme.major, QStringLiteral("Calibri Light"));

  spec.core = QStringLiteral("<dcterms:modified>yesterday</dcterms:modified>");
  EXPECT_FALSE(loadDocx(minimalDocx(spec))->modified);
}

TEST(LoadDocx, KeepsStylesNumberingAndFootnotes) {
  DocxParts spec;
  spec.body = QStringLiteral("<w:p/>");
  spec.styles = QStringLiteral(R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)");
  spec.numbering = QStringLiteral(
      R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"/></w:abstractNum>)"
      R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>)");
  spec.extra = {{QStringLiteral("word/footnotes.xml"), hdr("footnotes", QStringLiteral("nota"))}};
  const auto pkg = loadDocx(minimalDocx(spec));
  EXPECT_EQ(pkg->styles.defP, QStringLiteral("Normal"));
  EXPECT_TRUE(pkg->styles.part);
  EXPECT_EQ(pkg->numbering.abs.size(), 1);
  EXPECT_EQ(pkg->numbering.nums.size(), 2);
  ASSERT_TRUE(pkg->footnotes);
  EXPECT_STREQ(firstNamed(*pkg->footnotes->doc, "t").text().get(), "nota");
}

TEST(LoadDocx, ReadsTheMainNamespaceUnderAnyPrefix) {
  // As generators write it: the main namespace as ns0 and redeclared as ns1 inside, the
  // relationships one declared on each reference, a text box copied into mc:Fallback.
  const QByteArray w = W;
  const QByteArray doc =
      "<ns0:document xmlns:ns0=\"" + w +
      "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><ns0:body>"
      "<ns0:p><ns0:pPr><ns0:rPr><ns0:ins ns0:id=\"5\" ns0:author=\"Maria\"/></ns0:rPr></ns0:pPr>"
      "<ns0:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><ns0:p>"
      "<ns0:del ns0:id=\"7\" ns0:author=\"Luca\"/></ns0:p></mc:Choice><mc:Fallback><ns0:p>"
      "<ns0:del ns0:id=\"7\" ns0:author=\"Luca\"/></ns0:p></mc:Fallback></mc:AlternateContent>"
      "</ns0:r><ns1:moveTo xmlns:ns1=\"" +
      w +
      "\" ns1:id=\"8\" ns1:author=\"Zed\"/></ns0:p><ns0:sectPr>"
      "<ns0:headerReference ns0:type=\"first\" xmlns:rel=\"" +
      RNS + "\" rel:id=\"h1\"/><ns0:headerReference ns0:type=\"default\" xmlns:rel=\"" + RNS +
      "\" rel:id=\"h2\"/></ns0:sectPr></ns0:body></ns0:document>";
  const QByteArray header = "<ns0:hdr xmlns:ns0=\"" + w + "\"><ns0:p/></ns0:hdr>";
  const auto pkg = loadDocx(
      test::buildDocx({{QStringLiteral("word/document.xml"), doc},
                       {QStringLiteral("word/_rels/document.xml.rels"),
                        relsPart(rel(QStringLiteral("h1"), QStringLiteral("header1.xml")) +
                                 rel(QStringLiteral("h2"), QStringLiteral("/word/header2.xml")))},
                       {QStringLiteral("word/header1.xml"), header},
                       {QStringLiteral("word/header2.xml"), header}}));
  EXPECT_EQ(pkg->revs.count, 3);
  EXPECT_EQ(pkg->revs.authors,
            (std::vector<QString>{QStringLiteral("Maria"), QStringLiteral("Luca"),
                                  QStringLiteral("Zed")}));
  ASSERT_TRUE(pkg->header);
  EXPECT_EQ(pkg->header->path, QStringLiteral("word/header2.xml"));
}

const QByteArray STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const QByteArray STRICT_R = "http://purl.oclc.org/ooxml/officeDocument/relationships";

QByteArray typedRels(const QByteArray &base, const QString &inner) {
  return relsPart(QString(inner).replace(QStringLiteral("BASE"), QString::fromLatin1(base)));
}

TEST(LoadDocx, StrictPackagesReadAsTransitionalOnes) {
  const QByteArray doc =
      "<w:document xmlns:w=\"" + STRICT_W + "\" xmlns:r=\"" + STRICT_R +
      "\"><w:body><w:p><w:ins w:id=\"1\" w:author=\"A\"/></w:p><w:sectPr>"
      "<w:headerReference w:type=\"default\" r:id=\"h\"/></w:sectPr></w:body></w:document>";
  const auto pkg = loadDocx(test::buildDocx(
      {{QStringLiteral("_rels/.rels"),
        typedRels(
            STRICT_R,
            QStringLiteral(
                R"(<Relationship Id="d" Type="BASE/officeDocument" Target="word/main.xml"/>)"))},
       {QStringLiteral("word/main.xml"), doc},
       {QStringLiteral("word/_rels/main.xml.rels"),
        typedRels(STRICT_R,
                  QStringLiteral(R"(<Relationship Id="h" Type="BASE/header" Target="header1.xml"/>)"
                                 R"(<Relationship Id="s" Type="BASE/styles" Target="st.xml"/>)"))},
       {QStringLiteral("word/st.xml"),
        "<w:styles xmlns:w=\"" + STRICT_W + "\"><w:style w:styleId=\"A\"/></w:styles>"},
       {QStringLiteral("word/header1.xml"),
        "<w:hdr xmlns:w=\"" + STRICT_W + "\"><w:p><w:r><w:t>H</w:t></w:r></w:p></w:hdr>"}}));
  EXPECT_EQ(pkg->docPath, QStringLiteral("word/main.xml"));
  EXPECT_TRUE(firstNamed(*pkg->doc, "body", W));
  ASSERT_TRUE(pkg->header);
  EXPECT_EQ(pkg->header->path, QStringLiteral("word/header1.xml"));
  EXPECT_TRUE(pkg->styles.raw.contains(QStringLiteral("A")));
  EXPECT_EQ(pkg->revs.count, 1);
}

TEST(LoadDocx, TheMainPartIsWhereThePackageRelationshipsSay) {
  const QByteArray base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const QByteArray body = QByteArray("<w:document xmlns:w=\"") + W +
                          "\"><w:body><w:p><w:r><w:t>main</w:t></w:r></w:p></w:body></w:document>";
  const QByteArray stale =
      QByteArray("<w:document xmlns:w=\"") + W +
      "\"><w:body><w:p><w:r><w:t>stale</w:t></w:r></w:p></w:body></w:document>";
  const auto mainText = [](const QByteArray &file) {
    const auto pkg = loadDocx(file);
    return std::make_pair(pkg->docPath, qs(firstNamed(*pkg->doc, "t").text().get()));
  };
  const QString toMain =
      QStringLiteral(R"(<Relationship Id="d" Type="BASE/officeDocument" Target="/doc/main.xml"/>)");
  // Followed past the fixed path; a target that is not in the archive falls back to it.
  EXPECT_EQ(mainText(test::buildDocx({{QStringLiteral("_rels/.rels"), typedRels(base, toMain)},
                                      {QStringLiteral("word/document.xml"), stale},
                                      {QStringLiteral("doc/main.xml"), body}})),
            std::make_pair(QStringLiteral("doc/main.xml"), QStringLiteral("main")));
  EXPECT_EQ(mainText(test::buildDocx({{QStringLiteral("_rels/.rels"), typedRels(base, toMain)},
                                      {QStringLiteral("word/document.xml"), stale}})),
            std::make_pair(QStringLiteral("word/document.xml"), QStringLiteral("stale")));
  expectUserError(
      test::buildDocx({{QStringLiteral("_rels/.rels"), typedRels(base, toMain)}}),
      QStringLiteral("Il file non sembra un documento Word: manca il contenuto principale."));
}

TEST(LoadDocx, MacroEnabledDocumentsAndTemplatesReadTheirContentOnly) {
  // .docm, .dotx and .dotm differ from .docx only in their main part's content type; the macro
  // project is never read.
  for (const char *type :
       {"application/vnd.ms-word.document.macroEnabled.main+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
        "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"}) {
    Parts parts =
        withPart(QStringLiteral("word/vbaProject.bin"), QByteArray("\xD0\xCF\x11\xE0\x00", 5));
    for (auto &[name, bytes] : parts) {
      if (name == QStringLiteral("[Content_Types].xml")) {
        bytes.replace(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
            type);
      }
    }
    const auto pkg = loadDocx(test::buildDocx(parts));
    EXPECT_STREQ(firstNamed(*pkg->doc, "t").text().get(), "x") << type;
    EXPECT_TRUE(pkg->media.empty());
  }
}

TEST(ReadIsoDate, ReadsTheW3cProfile) {
  const QTimeZone utc = QTimeZone::utc();
  const struct {
    const char *text;
    std::optional<QDateTime> when;
  } cases[] = {
      {"2024-03-05T10:20:00Z", QDateTime(QDate(2024, 3, 5), QTime(10, 20), utc)},
      {"2024-03-05T10:20:00.5Z", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 0, 500), utc)},
      {"2024-03-05T10:20+02:00", QDateTime(QDate(2024, 3, 5), QTime(8, 20), utc)},
      {"2024-03-05T23:30:00-01:30", QDateTime(QDate(2024, 3, 6), QTime(1, 0), utc)},
      {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0), utc)},
      {"2024", QDateTime(QDate(2024, 1, 1), QTime(0, 0), utc)},
      {"2024-03-05T10:20:00", QDateTime(QDate(2024, 3, 5), QTime(10, 20), Qt::LocalTime).toUTC()},
      {"yesterday", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-02-30T00:00:00Z", std::nullopt},
      {"2024-03-05T25:00:00Z", std::nullopt},
      {"2024-03-05T10:20:00+24:00", std::nullopt},
      {"2024-03-05 10:20:00Z", std::nullopt},
      {"", std::nullopt}};
  for (const auto &c : cases) {
    EXPECT_EQ(readIsoDate(QString::fromLatin1(c.text)), c.when) << c.text;
  }
}

} // namespace
} // namespace tessaro
