// Damaged PDFs are refused with the damaged-file message instead of reading as fewer pages or
// none; a file MuPDF repairs with all its pages reads on with a note, and pages that are too
// long or too slow are cut or left out with a note.
#include "pdf/pdf_client.h"

#include "core/limits.h"
#include "pdf/pdf_model.h"
#include "pdf_writer.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

QString refusal(const QByteArray &bytes) {
  try {
    const DocumentModel m = loadPdf(bytes);
    return QStringLiteral("read as %1 pages").arg(m.pdf->pages.size());
  } catch (const UserError &e) {
    return e.message();
  }
}

const QString DAMAGED =
    QStringLiteral("Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");

// Two pages whose tree root lists `kids` (with A and B for the pages, R! for the root itself)
// and declares `count` pages.
QByteArray withKids(QByteArray kids, int count) {
  PdfWriter w;
  const int a = w.addPage(textAt(20, 50, 12, "one"));
  const int b = w.addPage(textAt(20, 50, 12, "two"));
  kids.replace("A", QByteArray::number(a) + " 0 R")
      .replace("B", QByteArray::number(b) + " 0 R")
      .replace("R!", QByteArray::number(w.pagesObject()) + " 0 R");
  w.setKids(kids, count);
  return w.finish();
}

// One page under a chain of `depth` inner nodes.
QByteArray deepTree(int depth) {
  PdfWriter w;
  const int page = w.addPage(textAt(20, 50, 12, "deep"));
  int node = page;
  for (int i = 0; i < depth; ++i) {
    node = w.add("<< /Type /Pages /Kids [" + QByteArray::number(node) + " 0 R] /Count 1 >>");
  }
  w.setKids(QByteArray::number(node) + " 0 R", 1);
  return w.finish();
}

QByteArray imageOfSize(int width, int height) {
  PdfWriter w;
  const int image = w.add("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) +
                          " /Height " + QByteArray::number(height) +
                          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n"
                          "\x80\nendstream");
  w.addPage("q 100 0 0 100 0 0 cm /Big Do Q\n" + textAt(20, 50, 12, "after the picture"), {},
            "/XObject << /Big " + QByteArray::number(image) + " 0 R >>");
  return w.finish();
}

TEST(DamagedPdf, BrokenPageTreesAndContentAreRefused) {
  struct Case {
    const char *what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"a kid that is the tree itself", withKids("A R!", 2)},
      {"a dangling kid", withKids("A 999 0 R", 2)},
      {"a kid that is no dictionary", withKids("A 42", 2)},
      {"more pages declared than held", withKids("A B", 3)},
      {"fewer pages declared than held", withKids("A B", 1)},
      {"no page at all", withKids("", 0)},
      {"a page tree nested past the limit", deepTree(limits::PDF_MAX_PAGE_TREE_DEPTH)},
      {"content MuPDF gives up on",
       pdfOfPages({QByteArray("] ").repeated(200) + textAt(20, 50, 12, "lost")})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(refusal(c.bytes), DAMAGED) << c.what;
  }
  // The same trees whole read as they should.
  EXPECT_EQ(loadPdf(withKids("A B", 2)).text, u"one\ntwo\n"_qs);
  EXPECT_EQ(loadPdf(imageOfSize(100, 100)).text, u"after the picture\n"_qs);
  EXPECT_EQ(loadPdf(deepTree(limits::PDF_MAX_PAGE_TREE_DEPTH - 2)).text, u"deep\n"_qs);
}

TEST(DamagedPdf, ARepairedFileWithAllItsPagesReadsOnWithANote) {
  QByteArray bytes = pdfOfPages({textAt(20, 50, 12, "one"), textAt(20, 50, 12, "two")});
  // A cross-reference table that points nowhere: MuPDF rebuilds it from the objects.
  const qsizetype xref = bytes.lastIndexOf("startxref\n") + 10;
  bytes.replace(xref, bytes.indexOf('\n', xref) - xref, "12");
  const DocumentModel m = loadPdf(bytes);
  EXPECT_EQ(m.text, u"one\ntwo\n"_qs);
  EXPECT_TRUE(m.pdf->notes.repaired);
  EXPECT_FALSE(loadPdf(pdfOfPages({textAt(20, 50, 12, "one")})).pdf->notes.repaired);
}

TEST(DamagedPdf, APageOfTooMuchTextIsCutWithANote) {
  const int units = limits::PDF_MAX_PAGE_TEXT_UNITS;
  // Past the limit in one text object, and in many small ones.
  const QByteArray oneObject =
      "BT /F1 1 Tf 10 10 Td (" + QByteArray("a").repeated(units + 10) + ") Tj ET\n";
  QByteArray manyObjects;
  for (int i = 0; i < units / 4 + 10; ++i) {
    manyObjects += textAt(i % 250, 20 + i / 250 % 370, 1, "abcd");
  }
  for (const QByteArray &content : {oneObject, manyObjects}) {
    const DocumentModel m = loadPdf(pdfOfPages({content, textAt(20, 50, 12, "next page")}));
    EXPECT_EQ(m.pdf->notes.cutPages, std::vector<int>{0});
    EXPECT_LE(m.text.size(), units * 5 / 4 + 100); // runs, and a separator between runs
    EXPECT_TRUE(m.text.endsWith(u"next page\n"_qs));
  }
}

TEST(DamagedPdf, APageThatTakesTooLongIsLeftOutWithANote) {
  // Forms that each draw the next a hundred times: 10^10 operations from a few hundred bytes.
  PdfWriter w;
  int inner = w.add("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 4 >>\nstream\n"
                    "q Q\nendstream");
  for (int level = 0; level < 5; ++level) {
    const QByteArray content = QByteArray("/F Do ").repeated(100);
    inner = w.add("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << "
                  "/F " +
                  QByteArray::number(inner) + " 0 R >> >> /Length " +
                  QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  w.addPage(textAt(20, 50, 12, "first"));
  w.addPage(textAt(20, 50, 12, "slow") + "/Slow Do\n", {},
            "/XObject << /Slow " + QByteArray::number(inner) + " 0 R >>");
  w.addPage(textAt(20, 50, 12, "last"));
  const DocumentModel m = loadPdf(w.finish());
  EXPECT_EQ(m.text, u"first\nlast\n"_qs);
  EXPECT_EQ(m.pdf->notes.slowPages, std::vector<int>{1});
  EXPECT_EQ(m.pdf->pages.size(), 3u);
  // Drawn, the page shows what was drawn in time.
  const PdfPagePixels pixels = drawPdfPage(*m.pdf, 1, 1);
  EXPECT_EQ(pixels.width, 300);
}

} // namespace
} // namespace tessaro
