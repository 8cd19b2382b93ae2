// Reading the pages on several threads gives the very bytes that reading them in order gives.
#include "core/limits.h"
#include "pdf/pdf_wire.h"
#include "pdfhelper/pdf_document.h"
#include "pdfhelper/pdf_reader.h"

#include "pdf_writer.h"

#include <QFile>

#include <thread>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

// Running lines, pictures repeated on every page, a stamp, and pages of unequal weight so that
// the threads finish out of order.
QByteArray book() {
  PdfWriter w;
  for (int p = 0; p < 60; ++p) {
    QByteArray content = textAt(40, 20, 9, "Running head") + imageAt(250, 10, 30, 30);
    for (int line = 0; line < (p % 7) * 12 + 1; ++line) {
      content += textAt(40, 60 + line * 5, 4,
                        "Line " + QByteArray::number(line) + " of page " + QByteArray::number(p));
    }
    content += textAt(40, 390, 8, "Page " + QByteArray::number(p + 1) + " of 60");
    const int stamp =
        w.add("<< /Type /Annot /Subtype /Stamp /Rect [10 10 60 " + QByteArray::number(30 + p) +
              "] /Contents (p" + QByteArray::number(p) + ") >>");
    w.addPage(content, {stamp});
  }
  return w.finish();
}

QByteArray fixture(const char *name) {
  QFile f(QStringLiteral(TESSARO_PDF_TEST_DATA "/") + QString::fromLatin1(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

TEST(ParallelRead, GivesTheSameModelAsReadingInOrder) {
  for (const QByteArray &bytes : {book(), fixture("two_columns_a.pdf")}) {
    PdfDocument doc(bytes);
    const QByteArray inOrder = encodePdfModel(readPdf(doc, 1));
    for (const int threads : {2, 3, limits::PDF_HELPER_READ_THREADS}) {
      for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(encodePdfModel(readPdf(doc, threads)), inOrder) << threads << " threads";
      }
    }
  }
}

// Reading threads count their memory in slices of the helper's allowance; a thread that ends
// gives back what it held, or a helper serving the window would run out of allowance after a
// few dozen readings.
TEST(ParallelRead, ThreadsThatEndGiveBackTheirAllowance) {
  PdfWriter w;
  for (int p = 0; p < 8; ++p) {
    w.addPage(textAt(40, 60, 9, "Page " + QByteArray::number(p + 1)));
  }
  const QByteArray bytes = w.finish();
  PdfDocument doc(bytes);
  const QByteArray first = encodePdfModel(readPdf(doc, limits::PDF_HELPER_READ_THREADS));
  for (int reading = 0; reading < 80; ++reading) {
    ASSERT_EQ(encodePdfModel(readPdf(doc, limits::PDF_HELPER_READ_THREADS)), first) << reading;
  }
  // A thread that starts now still has room to open and read the document.
  QByteArray later;
  std::thread([&] {
    try {
      PdfDocument again(bytes);
      later = encodePdfModel(readPdf(again, 1));
    } catch (const std::exception &) {
    }
  }).join();
  EXPECT_EQ(later, first);
}

// Pages of exactly a page's worth of text: the document's limit falls on the same page, and the
// same text is kept, however the threads' timing goes.
TEST(ParallelRead, TheDocumentTextLimitFallsOnTheSamePage) {
  const int perPage = limits::PDF_MAX_PAGE_TEXT_UNITS;
  const int full = static_cast<int>(limits::PDF_MAX_TEXT_UNITS / perPage);
  PdfWriter w;
  const QByteArray content =
      "BT /F1 1 Tf 10 10 Td (" + QByteArray("a").repeated(perPage) + ") Tj ET\n";
  for (int p = 0; p < full + 2; ++p) {
    w.addPage(content);
  }
  PdfDocument doc(w.finish());
  const DocumentModel inOrder = readPdf(doc, 1);
  EXPECT_EQ(inOrder.pdf->notes.textCutAt, full);
  EXPECT_TRUE(inOrder.pdf->notes.cutPages.empty());
  EXPECT_LE(inOrder.text.size(), limits::PDF_MAX_TEXT_UNITS + full + 2);
  EXPECT_EQ(inOrder.pdf->pages.size(), static_cast<size_t>(full + 2));
  EXPECT_EQ(encodePdfModel(readPdf(doc, limits::PDF_HELPER_READ_THREADS)),
            encodePdfModel(inOrder));
}

} // namespace
} // namespace tessaro
