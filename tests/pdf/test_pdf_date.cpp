/*
 * Runs a table of date strings through readPdfDate and compares each result with a UTC moment, or
 * with nullopt where no date can be read.
 */
#include "pdf/pdf_date.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(PdfDate, ReadsFullPartialAndOffsetDates) {
  auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
  };
  struct Case {
    const char16_t *text;
    std::optional<QDateTime> when;
  };
  const Case cases[] = {
      {u"D:20260305140700Z", utc(2026, 3, 5, 14, 7)},
      {u"D:20260305140700+01'00'", utc(2026, 3, 5, 13, 7)},
      {u"D:20260305140700-05'30", utc(2026, 3, 5, 19, 37)},
      {u"D:2026", utc(2026, 1, 1)},
      {u"D:202613", utc(2026, 1, 1)}, // a month out of range takes its default
      {u"20260305", utc(2026, 3, 5)},
      {u"D:20x6", std::nullopt},
      {u"", std::nullopt},
  };
  // QDateTime equality compares moments, so 14:07 at +01'00' matches 13:07 UTC whichever zone the
  // result carries.
  for (const Case &c : cases) {
    EXPECT_EQ(readPdfDate(QStringView(c.text)), c.when) << QString::fromUtf16(c.text).toStdString();
  }
}

} // namespace
} // namespace tessaro
