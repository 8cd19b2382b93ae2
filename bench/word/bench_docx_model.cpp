// Reading Word documents into their models, against the floor of inflating and parsing the main
// part alone: a 300-page report (tables, numbering, revisions) and a 500k-word plain text.
#include "export/zip_writer.h"
#include "word/docx_model.h"
#include "word/docx_package.h"
#include "word/xml_access.h"
#include "word/zip_reader.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <random>

namespace {

using namespace tessaro;

// Generates two Word packages in memory from seeded random words, then times four stages on each:
// inflating and parsing the main part, loading the package, building the model from a loaded one,
// and the last two together. Words supplies the text, paragraph wraps it in runs, and package
// joins the body with the shared styles and numbering into a ZIP. Each package is built once and
// kept, so the benchmarks of one text all measure the same bytes.
const QString NS = QStringLiteral(
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")");

// One generator makes the vocabulary, picks the words and rolls the runs, so an extra draw
// anywhere changes all the text after it; the same seed and calls give the same text.
class Words {
public:
  explicit Words(unsigned seed) : m_rng(seed) {
    const QString letters = QStringLiteral("abcdefghilmnopqrstuvz");
    for (int i = 0; i < 5000; ++i) {
      QString word;
      const int len = 2 + static_cast<int>(m_rng() % 9);
      for (int k = 0; k < len; ++k) {
        word += letters[static_cast<qsizetype>(m_rng() % letters.size())];
      }
      m_words << word;
    }
  }
  // `n` words, each followed by a space.
  QString take(int n) {
    QString out;
    for (int i = 0; i < n; ++i) {
      out += m_words[static_cast<qsizetype>(m_rng() % m_words.size())];
      out += QLatin1Char(' ');
    }
    return out;
  }
  unsigned roll(unsigned n) { return m_rng() % n; }

private:
  std::mt19937 m_rng;
  QStringList m_words;
};

// The text goes in unescaped, which holds because Words yields only letters and spaces. Without
// xml:space the space that ends each run could be dropped and the words of two runs joined.
QString textRun(const QString &text, bool bold) {
  return QStringLiteral(R"(<w:r w:rsidR="00A1B2C3">%1<w:t xml:space="preserve">%2</w:t></w:r>)")
      .arg(bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), text);
}

// A paragraph of about `words` words in runs of about a dozen, some of them bold.
QString paragraph(Words &w, int words, const QString &pPr, bool revisions) {
  QString out = QStringLiteral(R"(<w:p w:rsidR="00A1B2C3" w:rsidRDefault="00A1B2C3"><w:pPr>)") +
                pPr + QStringLiteral("</w:pPr>");
  // 70 words make five runs of 12 and one of 10.
  for (int done = 0; done < words; done += 12) {
    const QString text = w.take(std::min(12, words - done));
    // Of the ten rolls, 0 is an insertion, 1 a deletion, 2 a bold run and the rest plain. Without
    // revisions the fixed 9 gives plain runs and draws nothing from the generator.
    const unsigned pick = revisions ? w.roll(10) : 9;
    if (pick == 0) {
      out += QStringLiteral(R"(<w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z">)") +
             textRun(text, false) + QStringLiteral("</w:ins>");
    } else if (pick == 1) {
      out += QStringLiteral(R"(<w:del w:id="2" w:author="B" w:date="2024-01-01T00:00:00Z"><w:r>)"
                            R"(<w:delText xml:space="preserve">)") +
             text + QStringLiteral("</w:delText></w:r></w:del>");
    } else {
      out += textRun(text, pick == 2);
    }
  }
  return out + QStringLiteral("</w:p>");
}

QByteArray package(const QString &body, const QString &styles, const QString &numbering) {
  const QString head = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
  // arg(NS) binds to the opening tag alone, before the content is joined on, so the %1 and %2 in
  // the numbering's level texts stay as they are.
  std::vector<ZipOutEntry> entries{
      {QStringLiteral("word/document.xml"),
       head + QStringLiteral("<w:document%1><w:body>").arg(NS) + body +
           QStringLiteral(
               R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)"),
       std::nullopt},
      {QStringLiteral("word/styles.xml"),
       head + QStringLiteral("<w:styles%1>").arg(NS) + styles + QStringLiteral("</w:styles>"),
       std::nullopt},
      {QStringLiteral("word/numbering.xml"),
       head + QStringLiteral("<w:numbering%1>").arg(NS) + numbering +
           QStringLiteral("</w:numbering>"),
       std::nullopt}};
  return writeZip(entries);
}

// Font sizes are in half-points (22 is 11 pt), spacing and indents in twentieths of a point (720
// is half an inch). Heading1 and List take the rest from Normal through basedOn, and their ids
// must match the w:pStyle values in report300Pages.
const QString STYLES = QStringLiteral(
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:pPr><w:spacing w:after="160"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="List"><w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)");

// Here %1 and %2 are Word's own level counters: the second level reads 1.a., then 1.b.
const QString NUMBERING = QStringLiteral(
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>)"
    R"(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1.%2."/></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");

// About 150k words: sections with headings, numbered lists, a table every few pages, and tracked
// insertions and deletions in a tenth of the runs.
QByteArray report300Pages() {
  Words w(11);
  QString body;
  // A page is 6 + 5 × 70 + 4 × 20 = 436 words, and every third page adds a table of 6 × 4 × 4 =
  // 96, so the whole comes to 140,400.
  for (int page = 0; page < 300; ++page) {
    body += paragraph(w, 6, QStringLiteral(R"(<w:pStyle w:val="Heading1"/>)"), false);
    for (int k = 0; k < 5; ++k) {
      body += paragraph(w, 70, {}, true);
    }
    for (int k = 0; k < 4; ++k) {
      body += paragraph(
          w, 20,
          QStringLiteral(
              R"(<w:pStyle w:val="List"/><w:numPr><w:ilvl w:val="%1"/><w:numId w:val="1"/></w:numPr>)")
              .arg(k % 2),
          true);
    }
    if (page % 3 == 0) {
      body += QStringLiteral("<w:tbl>");
      for (int row = 0; row < 6; ++row) {
        body += QStringLiteral("<w:tr>");
        for (int col = 0; col < 4; ++col) {
          body += QStringLiteral("<w:tc>") + paragraph(w, 4, {}, true) + QStringLiteral("</w:tc>");
        }
        body += QStringLiteral("</w:tr>");
      }
      body += QStringLiteral("</w:tbl>");
    }
    // A forced break ends each page's content, so the document can't come to fewer than 300 pages
    // however the text flows.
    body += QStringLiteral(R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)");
  }
  return package(body, STYLES, NUMBERING);
}

// 500k words in paragraphs of about 60.
QByteArray plain500kWords() {
  Words w(5);
  QString body;
  // The last step passes the limit: 8,334 paragraphs, 500,040 words.
  for (int words = 0; words < 500'000; words += 60) {
    body += paragraph(w, 60, {}, false);
  }
  return package(body, STYLES, NUMBERING);
}

const QByteArray &report() {
  static const QByteArray file = report300Pages();
  return file;
}
const QByteArray &plain() {
  static const QByteArray file = plain500kWords();
  return file;
}

void inflateAndParse(benchmark::State &state, const QByteArray &file) {
  const ZipArchive zip = openZip(file);
  for (auto _ : state) {
    const XmlDoc doc = xml(QByteArrayView(*bytes(zip, QStringLiteral("word/document.xml"))));
    benchmark::DoNotOptimize(doc->first_child());
  }
  state.counters["MB"] =
      static_cast<double>(zip.entries[QStringLiteral("word/document.xml")].usize) / 1e6;
}

void loadOnly(benchmark::State &state, const QByteArray &file) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(loadDocx(file));
  }
}

// The package is loaded once before the clock starts and shared by all passes; freeing each model
// counts in the time.
void buildOnly(benchmark::State &state, const QByteArray &file, RevisionMode mode) {
  const auto pkg = loadDocx(file);
  for (auto _ : state) {
    const DocumentModel m = buildDocxModel(*pkg, mode);
    benchmark::DoNotOptimize(m.text.size());
  }
}

void loadAndBuild(benchmark::State &state, const QByteArray &file) {
  for (auto _ : state) {
    const auto pkg = loadDocx(file);
    const DocumentModel m = buildDocxModel(*pkg, RevisionMode::Accept);
    benchmark::DoNotOptimize(m.text.size());
  }
}

// The capture macro puts its arguments in a lambda, so report() runs when the benchmark does and
// before its loop: generating is never timed, and not done at all if a filter leaves these out.
BENCHMARK_CAPTURE(inflateAndParse, report300Pages, report())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadOnly, report300Pages, report())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildOnly, report300PagesAccept, report(), RevisionMode::Accept)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildOnly, report300PagesReject, report(), RevisionMode::Reject)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadAndBuild, report300Pages, report())->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(inflateAndParse, plain500kWords, plain())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadOnly, plain500kWords, plain())->Unit(benchmark::kMillisecond);
// The plain text holds no tracked runs, so the two revision modes would have nothing to tell apart
// here.
BENCHMARK_CAPTURE(buildOnly, plain500kWords, plain(), RevisionMode::Accept)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadAndBuild, plain500kWords, plain())->Unit(benchmark::kMillisecond);

} // namespace
