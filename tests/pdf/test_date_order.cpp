// A PDF's dates and a Word file's dates follow one rule, so that the newer of a Word file and a
// PDF is found whatever the computer's time zone: a time written without a zone is local time.
#include "core/run.h"
#include "pdf/pdf_date.h"
#include "word/docx_package.h"
#include "word/iso_date.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tessaro {
namespace {

// Away from UTC, where a time without a zone read as UTC in one kind and as local time in the
// other would differ by hours.
class AwayFromUtc : public ::testing::Test {
protected:
  void SetUp() override {
    m_saved = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    tzset();
  }
  void TearDown() override {
    qputenv("TZ", m_saved);
    tzset();
  }
  QByteArray m_saved;
};

TEST_F(AwayFromUtc, ATimeWithoutZoneIsTheSameInstantInBothKinds) {
  EXPECT_EQ(readPdfDate(u"D:20260305140700"), readIsoDate(u"2026-03-05T14:07:00"_qs));
  EXPECT_EQ(readPdfDate(u"D:20260305140700Z"), readIsoDate(u"2026-03-05T14:07:00Z"_qs));
  EXPECT_EQ(readPdfDate(u"D:20260305"), readIsoDate(u"2026-03-05"_qs));
  EXPECT_EQ(*readPdfDate(u"D:20260305140700"),
            QDateTime(QDate(2026, 3, 5), QTime(8, 37), QTimeZone::utc()));
}

// Whether a PDF on the left with `pdfDate` and a Word file on the right with `wordDate` change
// places; neither file has a date of its own, so only the dates inside decide.
bool swapsSides(const char16_t *wordDate, const char16_t *pdfDate) {
  SideReaders readers;
  readers.docxModified = [&](const WordPackage &) {
    return readIsoDate(QString::fromUtf16(wordDate));
  };
  std::array<Side, 2> sides;
  sides[0].kind = DocKind::Pdf;
  sides[0].file.name = QStringLiteral("left.pdf");
  sides[0].model.modified = readPdfDate(QStringView(pdfDate));
  sides[1].kind = DocKind::Docx;
  sides[1].file.name = QStringLiteral("right.docx");
  sides[1].src = std::make_shared<const WordPackage>();
  return orderByDate(sides, readers).has_value();
}

TEST_F(AwayFromUtc, AWordFileAndAPdfAreOrderedByTheirDatesAcrossKinds) {
  // Same local times: the same instant, nothing to reorder.
  EXPECT_FALSE(swapsSides(u"2026-03-05T14:07:00", u"D:20260305140700"));
  // Exactly a minute later is not later; a second more is.
  EXPECT_FALSE(swapsSides(u"2026-03-05T14:07:00", u"D:20260305140800"));
  EXPECT_TRUE(swapsSides(u"2026-03-05T14:07:00", u"D:20260305140801"));
  EXPECT_FALSE(swapsSides(u"2026-03-05T14:07:00Z", u"D:20260305140800Z"));
  EXPECT_TRUE(swapsSides(u"2026-03-05T14:07:00Z", u"D:20260305140801Z"));
  // A zone on one side only: the PDF's 14:08 at +01:00 is 13:08 UTC, hours after the Word
  // file's local 14:07 (08:37 UTC).
  EXPECT_TRUE(swapsSides(u"2026-03-05T14:07:00", u"D:20260305140800+01'00'"));
}

} // namespace
} // namespace tessaro
