/*
 * Checks the Italian texts and the forms of dates and file sizes. The first test walks the
 * catalogue's own table, so it covers entries that no other test mentions; the rest go through tx,
 * fmtDate and fmtSize and compare the finished strings.
 */
#include "core/strings.h"
#include "core/strings_p.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

namespace tessaro {
namespace {

TEST(Catalogue, HoldsEveryEntryOnceWithTheSamePlaceholders) {
  QSet<QString> seen;
  const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
  for (const CatalogueEntry &e : CATALOGUE) {
    const QString source = QString::fromUtf16(e.source);
    EXPECT_FALSE(seen.contains(source)) << source.toStdString();
    seen.insert(source);
    QStringList a, b;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
      a << it.next().captured();
    }
    for (auto it = placeholder.globalMatch(QString::fromUtf16(e.shown)); it.hasNext();) {
      b << it.next().captured();
    }
    // Sorted, so a translation may move its placeholders but not drop, add or repeat one.
    a.sort();
    b.sort();
    EXPECT_EQ(a, b) << source.toStdString();
  }
  // Duplicates already fail above, so this is the number of entries; it has to change with each
  // one added or removed.
  EXPECT_EQ(seen.size(), 127);
}

TEST(Tx, TranslatesAndFillsPlaceholders) {
  EXPECT_EQ(tx(QStringLiteral("{name} - tracked changes.docx"),
               {{QStringLiteral("name"), QStringLiteral("Contratto finale")}}),
            QStringLiteral("Contratto finale - con revisioni.docx"));
  EXPECT_EQ(tx(QStringLiteral("“{name}” is now on the right"),
               {{QStringLiteral("name"), QStringLiteral("a{b}.pdf")}}),
            QStringLiteral("«a{b}.pdf» ora è a destra"));
  // a value's own braces are not scanned again
  EXPECT_EQ(tx(QStringLiteral("{a} {b}"),
               {{QStringLiteral("a"), QStringLiteral("{b}")}, {QStringLiteral("b"), QStringLiteral("x")}}),
            QStringLiteral("{b} x"));
  // unknown texts pass through with their placeholders filled; missing values stay
  EXPECT_EQ(tx(QStringLiteral("Hello {who}"), {{QStringLiteral("who"), QStringLiteral("Ada")}}),
            QStringLiteral("Hello Ada"));
  // No values are passed, so {pct} must survive the translation as it stands.
  EXPECT_TRUE(tx(QStringLiteral("Only {pct}% of the text is shared. Did you pick the wrong file? "
                                "You can change it or see all the changes anyway."))
                  .startsWith(QStringLiteral("Hanno in comune solo il {pct}% del testo.")));
  EXPECT_EQ(tx(QStringLiteral("{n} changes"), {{QStringLiteral("n"), QStringLiteral("3")}}),
            QStringLiteral("3 differenze"));
}

TEST(Format, DatesInItalian) {
  // Built in the machine's own time zone, so the expected hour is the same wherever the test runs.
  const QDateTime when(QDate(2026, 12, 17), QTime(19, 5), QTimeZone::systemTimeZone());
  EXPECT_EQ(fmtDate(when), QStringLiteral("17 dic 2026, 19:05"));
  EXPECT_EQ(fmtDate(when, false), QStringLiteral("17 dic 2026"));
  const QDateTime march(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::systemTimeZone());
  EXPECT_EQ(fmtDate(march), QStringLiteral("5 mar 2026, 14:07"));
}

TEST(Format, SizesForFileCards) {
  // Sizes are rounded in steps of 1000, with 1 KB as the least: 1'499 gives 1 and 1'500 gives 2.
  // Megabytes begin only above 1'000'000, so 999'999 shows as 1000 KB, and they take one decimal
  // after a comma.
  const std::pair<qint64, const char *> cases[] = {
      {0, "1 KB"},        {1, "1 KB"},         {300, "1 KB"},       {999'999, "1000 KB"},
      {1'000'000, "1000 KB"}, {1'000'001, "1,0 MB"}, {2'345'678, "2,3 MB"}, {1'499, "1 KB"},
      {1'500, "2 KB"},
  };
  for (const auto &[bytes, shown] : cases) {
    EXPECT_EQ(fmtSize(bytes), QString::fromUtf8(shown)) << bytes;
  }
}

} // namespace
} // namespace tessaro
