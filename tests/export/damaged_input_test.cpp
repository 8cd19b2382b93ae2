// New versions whose main part is damaged or oddly built: the export still gives back the new
// version on accepting and the original on rejecting, or fails cleanly; it never crashes.
#include "export_fixture.h"

#include "export/real_text.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace tessaro::test {
namespace {

const int MUTANTS = 40; // a thousand each pass as well; kept small for the suite's time

// An unreadable sample comes back as an empty array, the same as an empty file, so a missing
// sample only shows up where the caller uses the bytes.
QByteArray sampleBytes(const char *name) {
  QFile f(QStringLiteral(SAMPLES_DIR "/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a view, as the text elements hold them (list labels and note numbers left out).
QString words(const QByteArray &docx, RevisionMode mode) {
  return realText(buildDocxModel(*loadDocx(docx), mode)).simplified();
}

// The package with its main part replaced.
QByteArray withDocument(const QByteArray &docx, const QByteArray &document) {
  // Copies the parts in the archive's own order and swaps only the bytes of word/document.xml. A
  // package without that part would not gain one. Dereferencing `bytes` relies on each name having
  // just come from the same archive.
  const ZipArchive zip = openZip(docx);
  std::vector<std::pair<QString, QByteArray>> parts;
  for (const QString &name : names(zip)) {
    parts.push_back({name, name == u"word/document.xml" ? document : *bytes(zip, name)});
  }
  return buildDocx(parts);
}

// Walks the tree with its own stack rather than recursion. The root is element 0 and text nodes
// are left out. The order depends only on the tree, so the same random numbers pick the same
// elements.
std::vector<pugi::xml_node> elementsOf(pugi::xml_node root) {
  std::vector<pugi::xml_node> out, stack{root};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    out.push_back(n);
    for (pugi::xml_node c : n.children()) {
      if (c.type() == pugi::node_element) {
        stack.push_back(c);
      }
    }
  }
  return out;
}

// Three random edits of the tree: an element removed, doubled, or copied elsewhere (also beside
// the root element, which makes the part hold several).
QByteArray mutated(const QByteArray &document, std::mt19937 &rng) {
  XmlDoc doc = xml(QByteArray(document));
  // The list is taken once, before the edits, so copies made in one round are not picked in a
  // later one.
  std::vector<pugi::xml_node> all = elementsOf(doc->document_element());
  for (int k = 0; k < 3; ++k) {
    pugi::xml_node n = all[rng() % all.size()];
    // A pick of the root ends the round without an edit, so a mutant can carry fewer than three.
    if (n == doc->document_element()) {
      continue;
    }
    const unsigned op = rng() % 3;
    if (op == 0) {
      n.parent().remove_child(n);
      break; // its descendants are gone from `all` too
    }
    if (op == 1) {
      n.parent().insert_copy_after(n, n);
    } else if (pugi::xml_node at = all[rng() % all.size()]; at != n) {
      // Climbs from the target to the document node. If `n` is met on the way, the target lies
      // within `n`, and the copy is skipped so that no element is put inside itself.
      bool inside = false;
      for (pugi::xml_node up = at; up; up = up.parent()) {
        inside = inside || up == n;
      }
      if (!inside) {
        at.parent().insert_copy_before(n, at);
      }
    }
  }
  // pugixml hands over its output in chunks, so each call has to append.
  struct Writer : pugi::xml_writer {
    QByteArray out;
    void write(const void *data, size_t size) override {
      out.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
  } w;
  doc->save(w);
  return w.out;
}

TEST(DamagedInput, MutatedNewVersionsExportFaithfully) {
  // A contract with tracked changes, headers and footers; a document with tables, lists, notes,
  // fields and pictures.
  const std::pair<QByteArray, QByteArray> pairs[] = {
      {sampleBytes("contratto-originale.docx"), sampleBytes("contratto-rivisto.docx")},
      {sampleBytes("../tests/word_model/data/features-lo.docx"),
       sampleBytes("../tests/word_model/data/features-lo-edited.docx")}};
  for (const auto &[original, revised] : pairs) {
    const QByteArray document = *bytes(openZip(revised), QStringLiteral("word/document.xml"));
    const QString originalWords = words(original, RevisionMode::Accept);
    std::mt19937 rng(1);
    for (int i = 0; i < MUTANTS; ++i) {
      const QByteArray docx = withDocument(revised, mutated(document, rng));
      for (const RevisionMode mode : {RevisionMode::Accept, RevisionMode::Reject}) {
        SCOPED_TRACE("mutant " + std::to_string(i) + " " + revisionModeName(mode).toStdString());
        QByteArray out;
        ASSERT_NO_THROW(out = exportPair(docxSide(original), docxSide(docx, mode), docx));
        // Accepting gives the new version as shown; rejecting every word of the original.
        EXPECT_EQ(viewText(out, RevisionMode::Accept), viewText(docx, mode));
        EXPECT_EQ(words(out, RevisionMode::Reject), originalWords);
        // The parts without text are copied as they were.
        const ZipArchive in = openZip(docx), written = openZip(out);
        for (const QString &name : names(in)) {
          if (!name.endsWith(u".xml") || name.startsWith(u"word/_rels") ||
              name == u"word/styles.xml") {
            EXPECT_EQ(bytes(written, name), bytes(in, name)) << name.toStdString();
          }
        }
      }
    }
  }
}

TEST(DamagedInput, ExtraTopLevelElementIsNotWrittenBack) {
  const QByteArray revised = sampleBytes("contratto-rivisto.docx");
  QByteArray document = *bytes(openZip(revised), QStringLiteral("word/document.xml"));
  document.replace("<w:document ", "<w:p><w:r><w:t>stray</w:t></w:r></w:p><w:document ");
  const QByteArray docx = withDocument(revised, document);
  const QByteArray out =
      exportPair(docxSide(sampleBytes("contratto-originale.docx")), docxSide(docx), docx);
  const XmlDoc written = partOf(out);
  int roots = 0;
  for (pugi::xml_node c : written->children()) {
    roots += c.type() == pugi::node_element;
  }
  EXPECT_EQ(roots, 1);
  EXPECT_FALSE(QString::fromUtf8(*bytes(openZip(out), QStringLiteral("word/document.xml")))
                   .contains(u"stray"));
  EXPECT_EQ(viewText(out, RevisionMode::Reject),
            viewText(sampleBytes("contratto-originale.docx"), RevisionMode::Accept));
}

// A main part without a body is a damaged file: it is refused before any export can lose the
// original's text to it.
TEST(DamagedInput, DocumentWithoutBodyIsRefusedBeforeExport) {
  const QByteArray docx =
      withDocument(minimalDocx(QStringLiteral("<w:p/>")),
                   QByteArray("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                              "wordprocessingml/2006/main\"/>"));
  EXPECT_THROW(exportPair(textSide(QStringLiteral("kept words\n")), docxSide(docx), docx),
               UserError);
}

} // namespace
} // namespace tessaro::test
