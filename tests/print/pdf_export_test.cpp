// The comparison as PDF, read back through the PDF helper: sheets, sizes, the text of the
// embedded pages at their places, the Word redline's text, the header and the list.
#include "print/pdf_export.h"

#include "../pdf/pdf_writer.h"
#include "compared_pair.h"
#include "core/run.h"
#include "pdf/pdf_client.h"
#include "readers/readers.h"
#include "support/docx_builder.h"
#include "views/render_pass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::Compared;
using test::File;

QByteArray readFile(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// The exported file as the helper reads it.
DocumentModel readBack(const QByteArray &pdf) { return loadPdf(pdf); }

// The text with every kind of space as a plain one, at the same offsets: the words our drawing
// writes come back apart.
QString flat(const QString &text) {
  QString out = text;
  for (QChar &c : out) {
    if (c.isSpace()) {
      c = QLatin1Char(' ');
    }
  }
  return out;
}

// Where the run holding the start of `text` stands on sheet `page`.
std::optional<QPointF> wordAt(const DocumentModel &model, int page, const QString &word) {
  const PdfContent &pdf = *model.pdf;
  const QString text = flat(model.text);
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
    const int run = pdf.cItem[static_cast<size_t>(at)];
    if (run >= 0 && pdf.items[static_cast<size_t>(run)].page == page) {
      const TextRun &r = pdf.items[static_cast<size_t>(run)];
      return QPointF(r.x, r.top);
    }
  }
  return std::nullopt;
}

Compared pdfPair() {
  const QString dir = QStringLiteral(TESSARO_TEST_DATA "/pdf/");
  return Compared({"two_columns_a.pdf", readFile(dir + "two_columns_a.pdf")},
                  {"two_columns_b.pdf", readFile(dir + "two_columns_b.pdf")});
}

TEST(PdfExport, EveryLayoutOfAPdfPairKeepsThePagesTextAtItsPlace) {
  const Compared c = pdfPair();
  struct Case {
    PrintLayout layout;
    bool landscape;
    const char *word;              // a word only the printed side has on its first page
    std::optional<bool> rightHalf; // side by side: which half of the sheet it stands in
    size_t sheets;                 // with the list of changes on the last
    int lastPageFoot;              // the sheet with the foot of the last page
  };
  // The redline's pages, scaled to the width beside their notes, run on from sheet to sheet.
  const Case cases[] = {{PrintLayout::Both, true, "57", true, 4, 2},
                        {PrintLayout::Both, true, "42", false, 4, 2},
                        {PrintLayout::Original, false, "42", {}, 4, 2},
                        {PrintLayout::New, false, "57", {}, 4, 2},
                        {PrintLayout::Redline, true, "revised", {}, 6, 4}};
  for (const Case &k : cases) {
    SCOPED_TRACE(static_cast<int>(k.layout));
    const DocumentModel out = readBack(comparisonPdf(c.source, k.layout));
    const PdfContent &pdf = *out.pdf;
    ASSERT_EQ(pdf.pages.size(), k.sheets);
    for (const PdfPage &p : pdf.pages) {
      EXPECT_NEAR(k.landscape ? p.w : p.h, 841.9, 0.5);
      EXPECT_NEAR(k.landscape ? p.h : p.w, 595.3, 0.5);
    }
    const auto at = wordAt(out, k.layout == PrintLayout::Redline ? 1 : 0,
                           QString::fromLatin1(k.word));
    ASSERT_TRUE(at) << k.word;
    const double margin = 10 * 72 / 25.4;
    EXPECT_GT(at->x(), margin);
    EXPECT_LT(at->x(), pdf.pages[0].w - margin);
    if (k.rightHalf) {
      EXPECT_EQ(at->x() > pdf.pages[0].w / 2, *k.rightHalf);
    }
    // Every page's own text is there: the footer of the last page too.
    EXPECT_TRUE(wordAt(out, k.lastPageFoot, QStringLiteral("Page 3 of 3")));
    EXPECT_TRUE(flat(out.text).contains(QStringLiteral("Creato il 5 mar 2026, 14:07")));
    EXPECT_TRUE(wordAt(out, static_cast<int>(k.sheets) - 1,
                       QStringLiteral("Elenco delle modifiche")));
  }
}

TEST(PdfExport, TheRedlineOfAPdfNewVersionNotesTheRemovedWordsInTheMargin) {
  const Compared c = pdfPair();
  const DocumentModel out = readBack(comparisonPdf(c.source, PrintLayout::Redline));
  // The table's "42" became "57": its note, beside the page, says what was there.
  const auto kind = wordAt(out, 0, QStringLiteral("Sostituito"));
  const auto page = wordAt(out, 0, QStringLiteral("57"));
  ASSERT_TRUE(kind);
  ASSERT_TRUE(page);
  EXPECT_GT(kind->x(), page->x());
  EXPECT_TRUE(flat(out.text).contains(QStringLiteral("tolto, a margine")));

  // The notes take a landscape sheet, and the page the width beside them: its text is printed
  // larger than its own size (this page is narrow: up to the 125 % that pages are never enlarged
  // beyond), where a portrait sheet would shrink it to two thirds.
  const auto textHeight = [](const DocumentModel &model, const QString &word) {
    const qsizetype at = flat(model.text).indexOf(word);
    const int run = at < 0 ? -1 : model.pdf->cItem[static_cast<size_t>(at)];
    return run < 0 ? 0.0 : model.pdf->items[static_cast<size_t>(run)].fh;
  };
  const PdfPage &sheet = out.pdf->pages[0];
  EXPECT_GT(sheet.w, sheet.h);
  const double scale = textHeight(out, QStringLiteral("Quarterly")) /
                       textHeight(c.sides[1].model, QStringLiteral("Quarterly"));
  EXPECT_NEAR(scale, 1.25 * 0.995, 0.01);
}

// One page of text; `stamped` adds a stamp whose appearance says "APPROVATO".
QByteArray stampPdf(bool stamped) {
  test::PdfWriter w;
  QList<int> annots;
  if (stamped) {
    const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const QByteArray look = "BT /F9 12 Tf 2 12 Td (APPROVATO) Tj ET";
    const int ap = w.add("<< /Type /XObject /Subtype /Form /BBox [0 0 90 30] /Resources << /Font "
                         "<< /F9 " +
                         QByteArray::number(font) + " 0 R >> >> /Length " +
                         QByteArray::number(look.size()) + " >>\nstream\n" + look + "\nendstream");
    annots << w.add("<< /Type /Annot /Subtype /Stamp /Rect [150 300 240 330] /AP << /N " +
                    QByteArray::number(ap) + " 0 R >> >>");
  }
  w.addPage(test::textAt(20, 50, 12, "Contratto firmato"), annots);
  return w.finish();
}

TEST(PdfExport, AnnotationsOfAPdfPageComeAlongAsTheWindowShowsThem) {
  const Compared c({"a.pdf", stampPdf(false)}, {"b.pdf", stampPdf(true)});
  const DocumentModel out = readBack(comparisonPdf(c.source, PrintLayout::Both));
  const auto stamp = wordAt(out, 0, QStringLiteral("APPROVATO"));
  ASSERT_TRUE(stamp);
  EXPECT_GT(stamp->x(), out.pdf->pages[0].w / 2); // on the new version's page
  EXPECT_TRUE(wordAt(out, 0, QStringLiteral("Contratto firmato")));
}

TEST(PdfExport, AWordRedlineShowsTheRemovedWordsAsTextAndListsEveryChange) {
  using test::minimalDocx;
  const Compared c(
      File{"a.docx", minimalDocx(QStringLiteral("<w:p><w:r><w:t>Il cane dorme sul divano "
                                                "rosso.</w:t></w:r></w:p>"))},
      File{"b.docx", minimalDocx(QStringLiteral("<w:p><w:r><w:t>Il gatto dorme sul divano "
                                                "blu.</w:t></w:r></w:p>"))});
  ASSERT_EQ(c.result.hunks.size(), 2u);
  const DocumentModel out = readBack(comparisonPdf(c.source, PrintLayout::Redline));
  ASSERT_EQ(out.pdf->pages.size(), 2u);
  for (const char *word : {"cane", "gatto", "rosso", "blu"}) {
    EXPECT_TRUE(wordAt(out, 0, QString::fromLatin1(word))) << word;
  }
  EXPECT_TRUE(flat(out.text).contains(QStringLiteral("2 differenze")));
  EXPECT_TRUE(flat(out.text).contains(QStringLiteral("tolto")));
  EXPECT_FALSE(flat(out.text).contains(QStringLiteral("spostato"))); // no move, no legend entry
  for (const char *item : {"1.", "2."}) {
    EXPECT_TRUE(wordAt(out, 1, QString::fromLatin1(item))) << item;
  }
}

} // namespace
} // namespace tessaro
