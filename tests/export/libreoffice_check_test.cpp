// The Word export read by another word processor: LibreOffice opens each exported file without
// repair, and all its tracked changes accepted give the new version's paragraphs, rejected the
// original's, exactly as LibreOffice reads the two inputs themselves (text, tabs, breaks and
// spaces untouched, paragraph styles and list labels included). Skipped where LibreOffice with
// its Python bridge is not installed.
#include "export_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The probe below and the script that reads the files run in this same interpreter, so a probe
// that succeeds holds for the script too.
const QString PYTHON = QStringLiteral("/usr/bin/python3");

// Needs the soffice program on the path, the interpreter at its fixed place, and the uno module
// inside that interpreter.
bool libreOfficeInstalled() {
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
      !QFileInfo::exists(PYTHON)) {
    return false;
  }
  QProcess probe;
  probe.start(PYTHON, {QStringLiteral("-c"), QStringLiteral("import uno")});
  // An import that fails ends Python with a code other than 0. The exit status is asked as well,
  // because the code means nothing after a crash.
  return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
         probe.exitCode() == 0;
}

// Prefixes completed by the kind of part: "header" is appended to this one for the relationship
// type, and to the next one, with "+xml" after it, for the content type.
const QString REL = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                                   "relationships/");
const QString CT = QStringLiteral("application/vnd.openxmlformats-officedocument."
                                  "wordprocessingml.");

// The style ids are the ones that heading() and item() refer to. Without them here, those
// paragraphs would name styles the file does not define.
const QString STYLES = QStringLiteral(
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:pPr><w:ind w:left=\"720\"/></w:pPr></w:style>");

// The "%1." is Word's own placeholder for the number at this level, not one for arg(). It makes
// the labels 1., 2. and so on for paragraphs that use the list with id 1.
const QString NUMBERING =
    QStringLiteral("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                   "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                   "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");

// One Word file of a pair: the body, and the parts beside it (headers, footers, notes) with the
// relationship and content type each needs.
struct WordFile {
  // Holds the section properties too where there are headers. The relationship ids they name must
  // be among those listed below.
  QString body;
  std::vector<std::pair<QString, QString>> headers; // rel id "rIdH<n>" → header<n>.xml content
  std::vector<std::pair<QString, QString>> footers;
  QString footnotes; // the w:footnote elements of note ids 1 and up; empty: no notes part
};

// The paragraph properties must come before the runs, and the element is left out when there are
// none. Both values go into one arg() call, so a percent sign in the text is not taken for a
// placeholder.
QString para(const QString &text, const QString &pPr = {}) {
  return QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
      .arg(pPr.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(pPr), text);
}

// A paragraph in the list that NUMBERING defines. Its label is computed from its place in the
// list, so removing an item changes the labels of those after it.
QString item(const QString &text) {
  return para(text, QStringLiteral("<w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl "
                                   "w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"));
}

QString heading(const QString &text) {
  return para(text, QStringLiteral("<w:pStyle w:val=\"Heading1\"/>"));
}

QString row(const QStringList &cells) {
  QString out = QStringLiteral("<w:tr>");
  for (const QString &c : cells) {
    // A cell must hold at least one paragraph, so the text is wrapped in one even when it is
    // empty.
    out += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>%1</w:tc>")
               .arg(para(c));
  }
  return out + QStringLiteral("</w:tr>");
}

// The grid declares two columns, so the rows passed in should have two cells each.
QString table(const QList<QStringList> &rows) {
  QString out = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
                               "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
                               "</w:tblGrid>");
  for (const QStringList &r : rows) {
    out += row(r);
  }
  return out + QStringLiteral("</w:tbl>");
}

// The root name fills both the opening and the closing tag. The prefixes used in the content are
// declared on the root, as each part is an XML document of its own.
QString partXml(const char *root, const QString &inner) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:%1%2>"
                        "%3</w:%1>")
      .arg(QLatin1String(root), QString::fromUtf8(WORD_NAMESPACES), inner);
}

// A part beside the body needs three things to be found: the part itself, a relationship from the
// main document and a content type. The loop and the notes branch add all three for each part, and
// the content types are written in at the end.
QByteArray build(const WordFile &f) {
  DocxParts spec;
  spec.body = f.body;
  spec.styles = STYLES;
  spec.numbering = NUMBERING;
  QString types;
  // Counts on across headers and footers: two headers take header1.xml and header2.xml, and a
  // footer after them would be footer3.xml.
  int n = 0;
  for (const auto &[kind, list] :
       {std::pair{"header", &f.headers}, std::pair{"footer", &f.footers}}) {
    const char *root = kind == std::string_view("header") ? "hdr" : "ftr";
    for (const auto &[id, content] : *list) {
      const QString name = QStringLiteral("%1%2.xml").arg(QLatin1String(kind)).arg(++n);
      spec.docRels += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"/>")
                          .arg(id, REL, QLatin1String(kind), name);
      spec.extra.emplace_back("word/" + name, partXml(root, content).toUtf8());
      types += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"%2%3+xml\"/>")
                   .arg(name, CT, QLatin1String(kind));
    }
  }
  if (!f.footnotes.isEmpty()) {
    spec.docRels +=
        QStringLiteral("<Relationship Id=\"rIdFn\" Type=\"%1footnotes\" Target=\"footnotes.xml\"/>")
            .arg(REL);
    // The separator notes that Word keeps in this part take the ids -1 and 0, which is why the
    // notes of a test start at 1.
    const QString separators = QStringLiteral(
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
        "</w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
        "<w:continuationSeparator/></w:r></w:p></w:footnote>");
    spec.extra.emplace_back(QStringLiteral("word/footnotes.xml"),
                            partXml("footnotes", separators + f.footnotes).toUtf8());
    types += QStringLiteral(
                 "<Override PartName=\"/word/footnotes.xml\" ContentType=\"%1footnotes+xml\"/>")
                 .arg(CT);
  }
  auto parts = docxParts(spec);
  for (auto &[name, content] : parts) {
    if (name == u"[Content_Types].xml") {
      // The closing tag is replaced by the collected entries followed by the tag itself, which
      // puts them inside the element, after the entries already there.
      content.replace("</Types>", (types + QStringLiteral("</Types>")).toUtf8());
    }
  }
  return buildDocx(parts);
}

// The id must match the one given to noteRef(). The space before the text parts it from the
// reference mark.
QString note(int id, const QString &text) {
  return QStringLiteral("<w:footnote w:id=\"%1\"><w:p><w:r><w:footnoteRef/></w:r>"
                        "<w:r><w:t xml:space=\"preserve\"> %2</w:t></w:r></w:p></w:footnote>")
      .arg(id)
      .arg(text);
}

QString noteRef(int id) {
  return QStringLiteral("<w:r><w:footnoteReference w:id=\"%1\"/></w:r>").arg(id);
}

// Two sections, each with a header of its own.
WordFile twoSections(const QString &firstHeader, const QString &secondHeader) {
  WordFile f;
  // The properties of a section stand in its last paragraph, except for the last section, whose
  // properties end the body. So rIdH1 belongs to "Prima sezione." and rIdH2 to the paragraph after
  // it.
  f.body = QStringLiteral("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" "
                          "r:id=\"rIdH1\"/></w:sectPr></w:pPr><w:r><w:t>Prima sezione.</w:t>"
                          "</w:r></w:p>") +
           para(QStringLiteral("Seconda sezione.")) +
           QStringLiteral("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH2\"/>"
                          "</w:sectPr>");
  f.headers = {{QStringLiteral("rIdH1"), para(firstHeader)},
               {QStringLiteral("rIdH2"), para(secondHeader)}};
  return f;
}

// One section with a header.
WordFile headed(const QString &body) {
  WordFile f;
  // The section properties must be the last child of the body, so they are appended after the
  // paragraphs passed in.
  f.body = body + QStringLiteral("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
                                 "</w:sectPr>");
  f.headers = {{QStringLiteral("rIdH1"), para(QStringLiteral("Intestazione"))}};
  return f;
}

// A document without headers. With no notes given, build() writes no notes part.
WordFile doc(const QString &body, const QString &footnotes = {}) {
  WordFile f;
  f.body = body;
  f.footnotes = footnotes;
  return f;
}

// The name describes the edit and appears in the messages of a failed check.
struct Pair {
  const char *name;
  WordFile original, revised;
};

// Small pairs named after the edit they hold. None has tracked changes of its own, so the changes
// in an export come from the comparison alone.
std::vector<Pair> pairs() {
  // A list item whose text lies partly inside a hyperlink. One pair removes it, and another keeps
  // it and removes the item that follows.
  const QString link = QStringLiteral(
      "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/>"
      "<w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t xml:space=\"preserve\">Vedi </w:t></w:r>"
      "<w:hyperlink w:anchor=\"sopra\"><w:r><w:t>il capitolo</w:t></w:r></w:hyperlink></w:p>");
  // The first placeholder is inside the content control and the second in the run after it, so a
  // pair can change text on both sides of the control's edge.
  const QString control = QStringLiteral(
      "<w:p><w:r><w:t xml:space=\"preserve\">Il cliente </w:t></w:r><w:sdt><w:sdtPr><w:alias "
      "w:val=\"Nome\"/></w:sdtPr><w:sdtContent><w:r><w:t>%1</w:t></w:r></w:sdtContent></w:sdt>"
      "<w:r><w:t xml:space=\"preserve\"> %2</w:t></w:r></w:p>");
  // LibreOffice reads a plain-text control as a field of its own.
  const QString plainControl =
      QString(control).replace(QStringLiteral("</w:sdtPr>"), QStringLiteral("<w:text/></w:sdtPr>"));
  // The placeholder takes "nu" in the original and "xi omicron" in the new version: one word
  // becomes two while the other 13 stay, and the paragraph moves as well.
  const QString moving =
      QStringLiteral("Alfa beta gamma delta epsilon zeta eta theta iota kappa lambda mu %1 pi");
  // This and the next text have 8 and 7 words and stay the same in both versions, so that the
  // moved texts have something unchanged to move across.
  const QString one = QStringLiteral("Primo secondo terzo quarto quinto sesto settimo ottavo.");
  const QString two = QStringLiteral("Nove dieci undici dodici tredici quattordici quindici.");
  // The body is the same in both versions of the footnote pair, so the edit lies in the notes part
  // alone.
  const QString noted =
      QStringLiteral("<w:p><w:r><w:t>Testo</w:t></w:r>") + noteRef(1) +
      QStringLiteral("<w:r><w:t xml:space=\"preserve\"> con nota.</w:t></w:r></w:p>");
  // In the first table pair row A2 goes and A4 comes, while A1 and A3 stay. Several pairs keep the
  // words and change only what lies between them, such as "uno due tre" against the same words
  // with a tab and a non-breaking space. A check on words alone would pass those whatever the
  // export did, so they rest on the exact comparison in the test.
  return {
      {"removed paragraph after a heading",
       doc(heading("Titolo") + para("Il primo paragrafo del testo.") + para("Il secondo.")),
       doc(heading("Titolo") + para("Il secondo."))},
      {"removed list item", doc(item("Primo punto") + link + item("Terzo punto") + para("Fine.")),
       doc(item("Primo punto") + item("Terzo punto") + para("Fine."))},
      {"removed list item after a link", doc(link + item("Secondo punto") + para("Fine.")),
       doc(link + para("Fine."))},
      {"table rows added and removed",
       doc(para("Prima.") + table({{"A1", "B1"}, {"A2", "B2"}, {"A3", "B3"}}) + para("Dopo.")),
       doc(para("Prima.") + table({{"A1", "B1"}, {"A3", "B3"}, {"A4", "B4"}}) + para("Dopo."))},
      {"a removed first row and an added last row",
       doc(para("Prima.") + table({{"A1", "B1"}, {"A2", "B2"}}) + para("Dopo.")),
       doc(para("Prima.") + table({{"A2", "B2"}, {"A3", "B3"}}) + para("Dopo."))},
      {"tabs, breaks and spaces in removed text",
       doc(para("Inizio.") +
           QStringLiteral("<w:p><w:r><w:t>uno</w:t><w:tab/><w:t xml:space=\"preserve\">due  "
                          "tre</w:t><w:br/><w:t>quattro\u00a0cinque</w:t></w:r></w:p>") +
           QStringLiteral("<w:p><w:r><w:t>sei</w:t><w:tab/><w:t>sette</w:t></w:r></w:p>") +
           para("Fine.")),
       doc(para("Inizio.") + para("Fine."))},
      {"removed text inside a paragraph keeps its tab",
       doc(QStringLiteral("<w:p><w:r><w:t>uno</w:t><w:tab/><w:t xml:space=\"preserve\">due tre "
                          "quattro</w:t></w:r></w:p>")),
       doc(para("uno quattro"))},
      {"an extra space between matched words",
       doc(para("Il canone è di 4.500,00 oltre IVA.")),
       doc(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Il canone è di 4.500,00 </w:t>"
                          "</w:r><w:r><w:t xml:space=\"preserve\"> oltre IVA.</w:t></w:r></w:p>"))},
      {"spaces missing between matched words and an edit",
       doc(para("Il canone   annuo è di 4.500,00  oltre IVA.")),
       doc(para("Il canone annuo è pari a 4.500,00 oltre IVA."))},
      {"a paragraph break removed", doc(para("uno due.") + para("tre quattro.")),
       doc(para("uno quattro."))},
      {"a heading replaced by words at the end of the paragraph before",
       doc(para("Il contratto dura dodici mesi.") + heading("Art. 3 – Corrispettivo") +
           para("Per i servizi il canone.")),
       doc(para("Il contratto dura dodici mesi. Le parti si incontrano una volta l’anno.") +
           para("Per i servizi il canone."))},
      {"footnote edit", doc(noted, note(1, "Una nota vecchia e lunga.")),
       doc(noted, note(1, "Una nota nuova e lunga."))},
      {"header edit in the second section", twoSections("Intestazione uno", "Intestazione due"),
       twoSections("Intestazione uno", "Intestazione seconda")},
      {"header edit in the first section", twoSections("Intestazione uno", "Intestazione due"),
       twoSections("Intestazione prima", "Intestazione due")},
      {"content control", doc(control.arg("Mario Rossi", "firma qui.")),
       doc(control.arg("Luigi Bianchi", "firma subito qui."))},
      {"plain-text content control", doc(plainControl.arg("Mario Rossi", "firma qui.")),
       doc(plainControl.arg("Luigi Bianchi", "firma subito qui."))},
      {"a paragraph split", doc(para("Uno due tre quattro.")),
       doc(para("Uno due") + para("tre quattro."))},
      {"two paragraphs joined", doc(para("Uno due.") + para("Tre quattro.")),
       doc(para("Uno due. Tre quattro."))},
      {"an empty paragraph added", doc(para("Uno.") + para("Due.")),
       doc(para("Uno.") + QStringLiteral("<w:p/>") + para("Due."))},
      {"a tab and a non-breaking space for spaces", doc(para("uno due tre")),
       doc(QStringLiteral("<w:p><w:r><w:t>uno</w:t><w:tab/><w:t>due\u00a0tre</w:t></w:r></w:p>"))},
      {"a paragraph's style changed", doc(para("Titolo") + para("Testo.")),
       doc(heading("Titolo") + para("Testo."))},
      {"the first paragraph after a header removed",
       headed(para("Primo paragrafo tolto.") + para("Secondo.")), headed(para("Secondo."))},
      {"a moved paragraph",
       doc(para("Alfa beta gamma delta epsilon") + para(one) + para(two) + para("Tre")),
       doc(para(one) + para(two) + para("Alfa beta gamma delta epsilon") + para("Tre"))},
      {"a moved sentence", doc(para("Uno due tre quattro cinque sei. " + one) + para(two)),
       doc(para(one) + para(two + " Uno due tre quattro cinque sei."))},
      {"a moved paragraph with an edit",
       doc(para("Alfa beta gamma delta epsilon.") + para("Uno.") + para("Due.") + para("Tre.")),
       doc(para("Uno.") + para("Due.") + para("Tre.") + para("Alfa beta gamma zeta epsilon."))},
      {"a long moved paragraph with an edit",
       doc(para(moving.arg("nu")) + para(one) + para(two) + para("Tre")),
       doc(para(one) + para(two) + para(moving.arg("xi omicron")) + para("Tre"))},
  };
}

// What the script reports for one file: its paragraphs, or the reason it could not be read. The
// error is empty when none was reported.
struct Views {
  QStringList paragraphs;
  QString error;
};

// LibreOffice's paragraphs of every (mode, file), in order.
std::vector<Views> libreOfficeViews(const QStringList &args, QString &failure) {
  // One process reads the whole list. Each argument is a mode and a path joined by a colon, and
  // each is answered by one line of JSON on the standard output.
  QProcess lo;
  lo.setProgram(PYTHON);
  lo.setArguments(QStringList{QStringLiteral(LIBREOFFICE_VIEWS)} + args);
  lo.start();
  // Allows five minutes for the whole list. After that the process is killed and waited for, so
  // that it has ended before the QProcess object goes away.
  if (!lo.waitForFinished(300000)) {
    lo.kill();
    lo.waitForFinished();
    failure = QStringLiteral("LibreOffice did not finish in time");
    return {};
  }
  std::vector<Views> out;
  for (const QByteArray &line : lo.readAllStandardOutput().split('\n')) {
    // Splitting after the final line feed leaves an empty piece at the end, which is no answer.
    if (line.isEmpty()) {
      continue;
    }
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    Views v;
    for (const QJsonValue &p : o.value(QStringLiteral("paragraphs")).toArray()) {
      v.paragraphs << p.toString();
    }
    v.error = o.value(QStringLiteral("error")).toString();
    out.push_back(v);
  }
  // Answers are matched to files by position, so a missing line would shift those after it. The
  // caller has to look at the failure text before it uses the list.
  if (out.size() != static_cast<size_t>(args.size())) {
    failure = QStringLiteral("LibreOffice answered %1 of %2 files: %3")
                  .arg(out.size())
                  .arg(args.size())
                  .arg(QString::fromUtf8(lo.readAllStandardError()));
  }
  return out;
}

// Tabs, breaks and non-breaking spaces made visible in failure messages.
QString shown(const QStringList &paragraphs) {
  QString s = paragraphs.join(QStringLiteral("\n"));
  // Tabs and non-breaking spaces would look like plain spaces in a message. Both sides of a
  // comparison go through this, so the difference still counts.
  s.replace(QLatin1Char('\t'), QStringLiteral("→")).replace(QChar(0x00a0), QStringLiteral("°"));
  return s;
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One export to check: LibreOffice's view of the original and of the new version as compared
// (`revisedView`: asis, or accept or reject for a file with tracked changes of its own).
struct Check {
  // The inputs are paths of saved files, while the export is kept as bytes. Empty bytes mean that
  // the export was refused.
  std::string name;
  QString original, revised, revisedView;
  QByteArray exported;
};

// Works in three steps: make all the exports, have LibreOffice read the inputs and the exports in
// one run, then compare the views check by check. A pair that fails in the first step does not
// keep the others from being checked.
TEST(LibreOfficeCheck, AcceptAllGivesTheNewVersionRejectAllTheOriginal) {
  if (!libreOfficeInstalled()) {
    GTEST_SKIP() << "LibreOffice (soffice) with python3-uno is not installed";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file is closed when the function returns, so its content is written out before LibreOffice
  // opens it.
  const auto save = [&](const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    return path;
  };
  // An exception is turned into a recorded failure and an empty result. Otherwise the first
  // refused pair would end the test and hide the rest.
  const auto exported = [](const std::string &name, const QByteArray &original,
                           const QByteArray &revised, const QString &mode) {
    try {
      return exportPair(docxSide(original), docxSide(revised, *revisionModeFromName(mode)), revised);
    } catch (const std::exception &e) {
      ADD_FAILURE() << name << ": the export was refused: " << e.what();
      return QByteArray();
    }
  };
  std::vector<Check> checks;
  int n = 0;
  for (const Pair &pair : pairs()) {
    const QByteArray original = build(pair.original), revised = build(pair.revised);
    // The counter goes up here and is reused on the next line, so both files of a pair share a
    // number: 1-original.docx and 1-revised.docx.
    const QString o = save(QStringLiteral("%1-original.docx").arg(++n), original);
    const QString r = save(QStringLiteral("%1-revised.docx").arg(n), revised);
    // The new version has no changes to resolve, so LibreOffice reads it as it is.
    checks.push_back({pair.name, o, r, QStringLiteral("asis"),
                      exported(pair.name, original, revised, QStringLiteral("accept"))});
  }
  // A real pair whose new version has tracked changes of its own, shown either way.
  const QString o = QStringLiteral(SAMPLES_DIR "/contratto-originale.docx");
  const QString r = QStringLiteral(SAMPLES_DIR "/contratto-rivisto.docx");
  // The mode is used twice: for the export and for LibreOffice's own reading of the new version.
  // Both must resolve its tracked changes alike, or the two texts would differ for a reason that
  // has nothing to do with the export.
  for (const QString &mode : {QStringLiteral("accept"), QStringLiteral("reject")}) {
    const std::string name = "sample contract, its own revisions shown " + mode.toStdString();
    checks.push_back({name, o, r, mode, exported(name, readAll(o), readAll(r), mode)});
  }
  // The same contract whose new version lost a heading, so that the words added at the end of
  // the paragraph before it stand in its place.
  {
    const QByteArray revised = readAll(r);
    QByteArray document = *bytes(openZip(revised), QStringLiteral("word/document.xml"));
    const QByteArray lost = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t "
                            "xml:space=\"preserve\">Art. 3 – Corrispettivo</w:t></w:r></w:p>";
    // If the sample no longer held exactly these bytes, the replacement would do nothing and the
    // case would repeat the plain contract without anyone noticing.
    EXPECT_TRUE(document.contains(lost));
    document.replace(lost, "");
    // A part cannot be changed in place here, so the package is built anew with the other parts
    // copied as they are.
    const ZipArchive zip = openZip(revised);
    std::vector<std::pair<QString, QByteArray>> parts;
    for (const QString &name : names(zip)) {
      parts.push_back({name, name == u"word/document.xml" ? document : *bytes(zip, name)});
    }
    const QByteArray headingLost = buildDocx(parts);
    const std::string name = "sample contract, a heading lost in the new version";
    // This file must be saved as well, since LibreOffice reads the new version from disk and not
    // from memory.
    checks.push_back({name, o, save(QStringLiteral("heading-lost.docx"), headingLost),
                      QStringLiteral("accept"),
                      exported(name, readAll(o), headingLost, QStringLiteral("accept"))});
  }
  QStringList args;
  for (const Check &c : checks) {
    // A refused export is saved as an empty file. That keeps four arguments for each check, which
    // the indexing below depends on.
    const QString x = save(QStringLiteral("%1-export.docx").arg(++n), c.exported);
    // The order is fixed: the original, the new version, the export accepted, the export rejected.
    args << "asis:" + c.original << c.revisedView + ":" + c.revised << "accept:" + x
         << "reject:" + x;
  }
  QString failure;
  const std::vector<Views> views = libreOfficeViews(args, failure);
  // Must stop the test, because with answers missing the indexes below would reach the wrong view
  // or run past the end.
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  for (size_t i = 0; i < checks.size(); ++i) {
    // The refusal was already recorded as a failure when the export was made.
    if (checks[i].exported.isEmpty()) {
      continue;
    }
    // Check i owns four views in a row: for i = 2 they are 8 and 9 for the inputs, 10 and 11 for
    // the export.
    const Views &original = views[4 * i], &revised = views[4 * i + 1];
    const Views &accepted = views[4 * i + 2], &rejected = views[4 * i + 3];
    SCOPED_TRACE(checks[i].name);
    // If LibreOffice cannot read the inputs, there is nothing to measure the export against.
    ASSERT_TRUE(original.error.isEmpty() && revised.error.isEmpty())
        << original.error.toStdString();
    EXPECT_TRUE(accepted.error.isEmpty())
        << "opened only with repair: " << accepted.error.toStdString();
    // The expected text is LibreOffice's own reading of the input, so anything it shows in its own
    // way is the same on both sides, and what differs comes from the export.
    EXPECT_EQ(shown(accepted.paragraphs), shown(revised.paragraphs)) << "accept all";
    EXPECT_EQ(shown(rejected.paragraphs), shown(original.paragraphs)) << "reject all";
  }
}

} // namespace
} // namespace tessaro::test
