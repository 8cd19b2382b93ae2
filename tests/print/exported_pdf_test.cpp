// The exported comparison as other programs read it: qpdf finds the file sound, pdfinfo its
// document information, pdftotext every sheet's running line and the pages' words where they
// belong, qpdf's JSON one bookmark per change and the list's links to the same sheets.
#include "print/pdf_export.h"

#include "../pdf/pdf_writer.h"
#include "compared_pair.h"
#include "support/docx_builder.h"

#include <QJsonArray>
#include <QPrinter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::Compared;
using test::File;

// An exported file on disk, read by the tools.
class Exported {
public:
  explicit Exported(const QByteArray &pdf) {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
  }

  // What a printer is sent, caught as the PDF that Qt's print engine writes.
  Exported(const PrintSource &source, PrintLayout layout) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path());
    printer.setFullPage(true); // as the window sets it
    printComparison(printer, source, layout);
  }

  QString run(const QString &tool, QStringList args, int *exit = nullptr) const {
    QProcess p;
    args << m_path;
    if (tool == u"pdftotext") {
      args << QStringLiteral("-");
    }
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60'000)) << tool.toStdString();
    if (exit) {
      *exit = p.exitCode();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // pdftotext of one sheet (from 1), every kind of space a plain one.
  QString sheet(int n) const {
    QString text = run(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                        QString::number(n)});
    for (QChar &c : text) {
      if (c.isSpace()) {
        c = QLatin1Char(' ');
      }
    }
    return text.simplified();
  }

  QString info(const char *field) const {
    for (const QString &line : run(QStringLiteral("pdfinfo"), {}).split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String(field) + QLatin1Char(':'))) {
        return line.mid(static_cast<int>(qstrlen(field)) + 1).trimmed();
      }
    }
    return {};
  }

  QJsonObject json() const {
    return QJsonDocument::fromJson(run(QStringLiteral("qpdf"), {QStringLiteral("--json")}).toUtf8())
        .object();
  }

private:
  QString path() const { return m_dir.filePath(QStringLiteral("export.pdf")); }

  QTemporaryDir m_dir;
  QString m_path = path();
};

// The link annotations of qpdf's JSON, with the sheet (from 1) each leads to.
std::vector<int> linkTargets(const QJsonObject &json) {
  std::map<QString, int> sheetOf;
  for (const QJsonValue &page : json[QStringLiteral("pages")].toArray()) {
    sheetOf[page[QStringLiteral("object")].toString()] = page[QStringLiteral("pageposfrom1")].toInt();
  }
  std::vector<int> out;
  const QJsonObject objects = json[QStringLiteral("qpdf")].toArray()[1].toObject();
  for (const QJsonValue &object : objects) {
    const QJsonObject value = object[QStringLiteral("value")].toObject();
    if (value[QStringLiteral("/Subtype")].toString() == u"/Link") {
      out.push_back(sheetOf[value[QStringLiteral("/Dest")].toArray()[0].toString()]);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Six words a page, each page its own.
QByteArray page(const char *words) { return test::textAt(20, 60, 12, words); }

// The original's three pages; the new version puts two pages before the second and changes a
// word on the last.
Compared insertedPages() {
  const QByteArray one = page("uno due tre quattro cinque sei");
  const QByteArray two = page("sette otto nove dieci undici dodici");
  return Compared(
      {"prima.pdf",
       test::pdfOfPages(
           {one, two, page("tredici quattordici quindici sedici diciassette diciotto")})},
      {"seconda.pdf",
       test::pdfOfPages({one, page("alfa beta gamma delta epsilon zeta"),
                         page("eta theta iota kappa lambda omicron"), two,
                         page("tredici quattordici quindici sessanta diciassette diciotto")})});
}

TEST(ExportedPdf, SideBySidePagesFaceTheirCounterpartsAndAnInsertionFacesAnEmptySlot) {
  const Compared c = insertedPages();
  const Exported out(comparisonPdf(c.source, PrintLayout::Both));
  const Exported printed(c.source, PrintLayout::Both);
  EXPECT_EQ(out.info("Pages"), QStringLiteral("6")); // five pairs and the list
  struct Sheet {
    int n;
    std::vector<const char *> words; // each on the sheet as often as given
  };
  const Sheet sheets[] = {
      {1, {"uno", "uno", "Originale, pag. 1 di 3", "Nuova versione, pag. 1 di 5"}},
      {2, {"alfa", "Originale: nessuna pagina con questo testo", "Nuova versione, pag. 2 di 5"}},
      {3, {"lambda", "Originale: nessuna pagina con questo testo"}},
      {4, {"sette", "sette", "nove", "nove", "Originale, pag. 2 di 3", "Nuova versione, pag. 4 di 5"}},
      {5, {"tredici", "tredici", "sedici", "sessanta"}},
  };
  for (const Sheet &s : sheets) {
    const QString text = out.sheet(s.n);
    std::map<QString, int> wanted;
    for (const char *w : s.words) {
      ++wanted[QString::fromUtf8(w)];
    }
    for (const auto &[word, times] : wanted) {
      EXPECT_EQ(text.count(word), times) << s.n << " " << word.toStdString() << "\n"
                                         << text.toStdString();
    }
    // On paper the pages are pictures, the captions and the running line text: the same sheets.
    const QString paper = printed.sheet(s.n);
    for (const auto &[word, times] : wanted) {
      if (word.contains(QLatin1String("pag")) || word.contains(QLatin1String("nessuna"))) {
        EXPECT_EQ(paper.count(word), times) << s.n << " " << word.toStdString();
      }
    }
    EXPECT_TRUE(paper.contains(QStringLiteral("Foglio %1 di 6").arg(s.n))) << paper.toStdString();
  }
}

TEST(ExportedPdf, EveryLayoutIsSoundNamedAndNavigable) {
  const Compared pdfs = insertedPages();
  const Compared words(
      File{"contratto.docx", test::minimalDocx(QStringLiteral(
                                 "<w:p><w:r><w:t>Il cane dorme sul divano rosso.</w:t></w:r></w:p>"))},
      File{"contratto v2.docx",
           test::minimalDocx(QStringLiteral(
               "<w:p><w:r><w:t>Il gatto dorme sul divano blu.</w:t></w:r></w:p>"))});
  struct Case {
    const Compared *pair;
    PrintLayout layout;
    const char *title, *layoutName;
  };
  const Case cases[] = {
      {&pdfs, PrintLayout::Both, "Tessaro - seconda", "Affiancati"},
      {&pdfs, PrintLayout::Redline, "Tessaro - seconda - con modifiche",
       "Versione finale con modifiche"},
      {&pdfs, PrintLayout::Original, "Tessaro - prima - originale", "Solo originale"},
      {&pdfs, PrintLayout::New, "Tessaro - seconda - nuova versione", "Solo nuova versione"},
      {&words, PrintLayout::Redline, "Tessaro - contratto v2 - con modifiche",
       "Versione finale con modifiche"},
      {&words, PrintLayout::Both, "Tessaro - contratto v2", "Affiancati"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.title);
    const Compared &c = *k.pair;
    const Exported out(comparisonPdf(c.source, k.layout));
    int exit = -1;
    out.run(QStringLiteral("qpdf"), {QStringLiteral("--check")}, &exit);
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(out.info("Title"), QString::fromUtf8(k.title));
    EXPECT_EQ(out.info("Subject"), QStringLiteral("Confronto di «%1» e «%2»")
                                       .arg(c.sides[0].file.name, c.sides[1].file.name));
    EXPECT_EQ(out.info("Creator"), QStringLiteral("Tessaro"));
    EXPECT_TRUE(out.info("CreationDate").contains(QStringLiteral("2026"))) << out.info("CreationDate").toStdString();

    // Every sheet names both files, the layout and itself.
    const int sheets = out.info("Pages").toInt();
    ASSERT_GT(sheets, 1);
    for (int n = 1; n <= sheets; ++n) {
      const QString text = out.sheet(n);
      for (const QString &part :
           {c.sides[0].file.name, c.sides[1].file.name, QString::fromUtf8(k.layoutName),
            QStringLiteral("Foglio %1 di %2").arg(n).arg(sheets)}) {
        EXPECT_TRUE(text.contains(part)) << n << " " << part.toStdString();
      }
    }

    // One bookmark per change, numbered as the list, each on a sheet of pages; the list's
    // entries lead to the same sheets.
    const QJsonObject json = out.json();
    const QJsonArray outline = json[QStringLiteral("outlines")].toArray();
    ASSERT_EQ(outline.size(), static_cast<qsizetype>(c.result.hunks.size()));
    std::vector<int> targets;
    for (qsizetype i = 0; i < outline.size(); ++i) {
      const QJsonObject entry = outline[i].toObject();
      EXPECT_TRUE(entry[QStringLiteral("title")].toString().startsWith(
          QStringLiteral("%1 · ").arg(i + 1)))
          << entry[QStringLiteral("title")].toString().toStdString();
      targets.push_back(entry[QStringLiteral("destpageposfrom1")].toInt());
      EXPECT_LT(targets.back(), sheets); // the list is on the last sheet
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(linkTargets(json), targets);
  }
}

TEST(ExportedPdf, BookmarksLeadToTheSheetOfTheirChangeAndMovesSayBothPlaces) {
  const Compared c = insertedPages();
  const Exported both(comparisonPdf(c.source, PrintLayout::Both));
  std::map<QString, int> sheetOf;
  for (const QJsonValue &entry : both.json()[QStringLiteral("outlines")].toArray()) {
    sheetOf[entry[QStringLiteral("title")].toString()] =
        entry[QStringLiteral("destpageposfrom1")].toInt();
  }
  // The two inserted pages show on sheet 2, the changed word on sheet 5.
  EXPECT_EQ(sheetOf, (std::map<QString, int>{{QStringLiteral("1 · Aggiunta · pag. 1 → 2"), 2},
                                             {QStringLiteral("2 · Modifica · pag. 3 → 5"), 5}}));

  // A passage moved from the first page to the last: the list and its bookmark say both places.
  const QByteArray moved = page("questo paragrafo si sposta dalla prima pagina in fondo al testo");
  const QByteArray stays = page("sette otto nove dieci undici dodici tredici quattordici");
  const QByteArray also = page("alfa beta gamma delta epsilon zeta eta theta iota kappa");
  const Compared m({"a.pdf", test::pdfOfPages({moved, stays, also})},
                   {"b.pdf", test::pdfOfPages({stays, also, moved})});
  const Exported original(comparisonPdf(m.source, PrintLayout::Original));
  QStringList titles;
  for (const QJsonValue &entry : original.json()[QStringLiteral("outlines")].toArray()) {
    titles << entry[QStringLiteral("title")].toString();
  }
  EXPECT_TRUE(titles.contains(QStringLiteral("1 · Spostamento · da pag. 1 a pag. 3")))
      << titles.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(original.sheet(original.info("Pages").toInt())
                  .contains(QStringLiteral("Spostamento da pag. 1 a pag. 3")));
}

} // namespace
} // namespace tessaro
