/*
 * Makes Word exports from small inputs and reads them back in forms that tests can compare. Bytes
 * or text become sides, the two sides are compared, and the hunks found, together with the new
 * version's bytes, go into the export. The result is then read either through the document model,
 * with all changes accepted or rejected, or straight from the XML as a compact sketch.
 */
#include "export_fixture.h"

#include "core/run.h"
#include "export/word_export.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

namespace tessaro::test {
namespace {

SideReaders wordReaders() {
  SideReaders r;
  r.loadDocx = [](const QByteArray &b) { return loadDocx(b); };
  r.buildDocxModel = [](const WordPackage &p, RevisionMode m) { return buildDocxModel(p, m); };
  r.acceptText = true;
  return r;
}

// Deleted text stands in delText and other text in t, so both are read. Content of other kinds,
// such as a line break, leaves no trace in the sketch.
QString runSketch(pugi::xml_node r) {
  QString out;
  for (pugi::xml_node c : r.children()) {
    const std::string_view n = localName(c);
    if (n == "t" || n == "delText") {
      out += qs(c.text().get());
    } else if (n == "tab") {
      out += QLatin1Char('\t');
    } else if (n == "drawing") {
      out += QStringLiteral("<img>");
    }
  }
  return out;
}

} // namespace

Side docxSide(const QByteArray &bytes, RevisionMode mode) {
  FileRef f;
  f.name = QStringLiteral("side.docx");
  Side s = readSide(f, bytes, wordReaders());
  // Reading takes no mode, so it is set on the finished side, before the comparison uses it.
  s.mode = mode;
  return s;
}

Side textSide(const QString &text) {
  FileRef f;
  f.name = QStringLiteral("side.txt");
  return readSide(f, text.toUtf8(), wordReaders());
}

// The sides are taken by value and moved into the array that compareSides expects, the original
// first. The bytes of the new version are passed separately and stay empty when it has no Word
// file.
QByteArray exportPair(Side original, Side revised, const QByteArray &revisedBytes) {
  std::array<Side, 2> sides{std::move(original), std::move(revised)};
  const ComparisonResult r = compareSides(sides, wordReaders());
  return wordWithRevisions(sides[0], sides[1], revisedBytes, r.hunks, EXPORT_WHEN);
}

QByteArray exportBodies(const QString &originalBody, const QString &revisedBody) {
  const QByteArray revised = minimalDocx(revisedBody);
  return exportPair(docxSide(minimalDocx(originalBody)), docxSide(revised), revised);
}

// Gives a null document if the archive has no part of that name, so check it before use where the
// part may be missing.
XmlDoc partOf(const QByteArray &docx, const QString &name) {
  const ZipArchive zip = openZip(docx);
  const std::optional<QByteArray> b = bytes(zip, name);
  return b ? xml(QByteArray(*b)) : nullptr;
}

QString viewText(const QByteArray &docx, RevisionMode mode) {
  QString text = buildDocxModel(*loadDocx(docx), mode).text;
  // Drops one final line feed only, so empty paragraphs at the end still show in the comparison.
  if (text.endsWith(QLatin1Char('\n'))) {
    text.chop(1);
  }
  return text;
}

// Replacing "due" by "tre" after "uno" would read "uno [-due][+tre]". Only direct children of the
// body are listed, so paragraphs inside tables do not appear.
QString sketch(const QByteArray &docx) {
  const XmlDoc doc = partOf(docx);
  QStringList paras;
  for (pugi::xml_node p : kids(firstNamed(*doc, "body"), "p")) {
    QString out;
    for (pugi::xml_node c : p.children()) {
      const std::string_view n = localName(c);
      if (n == "r") {
        out += runSketch(c);
      } else if (n == "ins" || n == "del") {
        QString inner;
        for (pugi::xml_node r : kids(c, "r")) {
          inner += runSketch(r);
        }
        out += QStringLiteral("[%1%2]").arg(QChar(n == "ins" ? u'+' : u'-')).arg(inner);
      }
    }
    const pugi::xml_node mark = kid(kid(p, "pPr"), "rPr");
    // The deletion is asked first: a mark that is both inserted and deleted shows as deleted.
    if (kid(mark, "del")) {
      out += QStringLiteral("¶-");
    } else if (kid(mark, "ins")) {
      out += QStringLiteral("¶+");
    }
    paras << out;
  }
  return paras.join(QStringLiteral(" | "));
}

} // namespace tessaro::test
