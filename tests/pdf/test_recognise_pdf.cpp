// Scanned PDFs: their text recognised in the helper, kept in the cache, and the pages that cannot
// be read well refused within the helper's limits.
#include "pdf/pdf_client.h"

#include "core/compare.h"
#include "core/tokenizer.h"
#include "pdf/ocr_cache.h"
#include "pdf/pdf_wire.h"
#include "pdf_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

using namespace test;

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

QByteArray scanBytes() {
  return fileBytes(QStringLiteral(TESSARO_PDF_TEST_DATA "/contratto-scan.pdf"));
}

// Every test starts from an empty cache of its own.
class RecognisePdf : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
  }
  void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

  static DocumentModel recognise(const QByteArray &bytes, int *pages = nullptr) {
    return recognisePdf(bytes, DEFAULT_OCR_LANGUAGES, [pages](int, int) {
      if (pages) {
        ++*pages;
      }
      return true;
    });
  }

  QTemporaryDir m_cache;
};

// A page of `w` x `h` points covered by one grey picture of `pw` x `ph` random pixels.
QByteArray noisePdf(int pw, int ph, double w, double h) {
  QByteArray pixels(static_cast<qsizetype>(pw) * ph, Qt::Uninitialized);
  QRandomGenerator random(7);
  for (char &c : pixels) {
    c = static_cast<char>(random.bounded(256));
  }
  PdfWriter pdf;
  const int image = pdf.add(flateStream(
      "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(pw) + " /Height " +
          QByteArray::number(ph) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
      pixels));
  pdf.addPage("q " + QByteArray::number(w) + " 0 0 " + QByteArray::number(h) +
                  " 0 0 cm /Noise Do Q",
              {}, "/XObject << /Noise " + QByteArray::number(image) + " 0 R >>", w, h);
  return pdf.finish();
}

TEST_F(RecognisePdf, AScanReadsAsTheTextItWasPrintedFrom) {
  const DocumentModel text =
      loadPdf(fileBytes(QStringLiteral(TESSARO_SOURCE_DIR "/samples/contratto-rivisto.pdf")));
  DocumentModel scan = recognise(scanBytes());
  EXPECT_EQ(scan.pdf->notes.scannedPages, std::vector<int>{0});
  // The scan itself is the page, not a picture on it.
  EXPECT_TRUE(scan.vis.empty());
  DocumentModel original = text;
  original.tk = tokenize(original.text, original.roles);
  scan.tk = tokenize(scan.text, scan.roles);
  const ComparisonResult r = compare(original, scan);
  EXPECT_GT(r.sim, 0.97);
  EXPECT_LE(r.hunks.size(), 4u);
  // The words stand where they are on the scan: where the text original has them, turned as the
  // page was turned (1.2 degrees clockwise about its middle).
  const PdfPage &page = scan.pdf->pages[0];
  for (const TextRun &run : scan.pdf->items) {
    EXPECT_GE(run.x, 0);
    EXPECT_LE(run.x + run.w, page.w);
    EXPECT_GE(run.top, 0);
    EXPECT_LE(run.top + run.h, page.h);
  }
  const qsizetype at = scan.text.indexOf(u"Beta Logistica");
  const qsizetype was = text.text.indexOf(u"Beta Logistica");
  ASSERT_GE(at, 0);
  ASSERT_GE(was, 0);
  const TextRun &seen = scan.pdf->items[static_cast<size_t>(scan.pdf->cItem[at])];
  const TextRun &printed = text.pdf->items[static_cast<size_t>(text.pdf->cItem[was])];
  const double x = printed.xs[static_cast<size_t>(text.pdf->cIdx[was])] - page.w / 2;
  const double y = printed.base - page.h / 2;
  const double turn = 1.2 * M_PI / 180;
  EXPECT_NEAR(seen.xs[static_cast<size_t>(scan.pdf->cIdx[at])],
              page.w / 2 + x * std::cos(turn) - y * std::sin(turn), 2);
  EXPECT_NEAR(seen.base, page.h / 2 + x * std::sin(turn) + y * std::cos(turn), 2.5);
}

TEST_F(RecognisePdf, TheSameScanIsReadFromTheCacheAndABrokenEntryIsIgnored) {
  int pages = 0;
  const DocumentModel first = recognise(scanBytes(), &pages);
  EXPECT_GT(pages, 0);
  pages = 0;
  const DocumentModel again = recognise(scanBytes(), &pages);
  EXPECT_EQ(pages, 0) << "recognised again instead of read from the cache";
  EXPECT_EQ(again.text, first.text);
  // A damaged entry (a byte changed in its middle) is not read, and the text is recognised anew.
  const QStringList entries = QDir(ocrCacheFolder()).entryList({QStringLiteral("*.ocr")});
  ASSERT_EQ(entries.size(), 1);
  // Other users of the machine read nothing of it.
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther;
  EXPECT_FALSE(QFile(ocrCacheFolder() + u'/' + entries[0]).permissions() & others);
  QFile entry(ocrCacheFolder() + u'/' + entries[0]);
  ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
  QByteArray bytes = entry.readAll();
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
  entry.seek(0);
  entry.write(bytes);
  entry.close();
  const DocumentModel mended = recognise(scanBytes(), &pages);
  EXPECT_GT(pages, 0);
  EXPECT_EQ(mended.text, first.text);
}

TEST_F(RecognisePdf, StoppingInTheMiddleThrowsCancelled) {
  EXPECT_THROW(recognisePdf(scanBytes(), DEFAULT_OCR_LANGUAGES, [](int, int) { return false; }),
               Cancelled);
  // The helper that was stopped is not given the next request.
  EXPECT_FALSE(recognise(scanBytes()).text.trimmed().isEmpty());
}

TEST_F(RecognisePdf, ALanguageWithoutDataIsNamed) {
  try {
    recognisePdf(scanBytes(), QStringLiteral("ita+xyz"));
    FAIL() << "no error";
  } catch (const UserError &e) {
    EXPECT_TRUE(e.message().contains(u"«xyz»")) << e.message().toStdString();
  }
}

TEST_F(RecognisePdf, HostilePagesAreReadWithinTheLimits) {
  struct Case {
    const char *what;
    QByteArray pdf;
  };
  const Case cases[] = {
      {"a page of noise", noisePdf(600, 800, 595, 842)},
      // 20,000 points a side: drawn smaller than 300 dpi, within the pixel limit.
      {"a huge page", noisePdf(40, 40, 20'000, 20'000)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentModel m = recognise(c.pdf);
    // Specks and noise are no words: whatever little is kept, the page is read and told.
    EXPECT_LT(m.text.size(), 400);
    EXPECT_EQ(m.pdf->pages.size(), 1u);
  }
}

TEST(OcrLanguages, OnlyNamesJoinedByPlusAreLanguages) {
  const std::pair<const char *, bool> cases[] = {
      {"ita+eng", true},     {"ita", true},      {"chi_sim+eng", true}, {"", false},
      {"ita+", false},       {"+eng", false},    {"ita++eng", false},   {"../etc/passwd", false},
      {"/usr/share", false}, {"ita eng", false}, {"ita;rm", false},     {"itá", false},
  };
  for (const auto &[langs, valid] : cases) {
    EXPECT_EQ(validOcrLanguages(QString::fromUtf8(langs)), valid) << langs;
  }
  EXPECT_FALSE(validOcrLanguages(QString(65, u'a')));
  EXPECT_THROW(recognisePdf(QByteArray("%PDF-1.4"), QStringLiteral("../x")), std::invalid_argument);
}

} // namespace
} // namespace tessaro
