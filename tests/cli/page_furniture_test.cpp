// Page numbers of a PDF's running lines against a Word file's footer fields, through the real
// program: LibreOffice's PDFs of Word files whose footers say "Page N of M" and "Pagina N di M".

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace {

QString fixture(const char *name) {
  return QStringLiteral(COMPARE_TEST_DATA "/") + QString::fromUtf8(name);
}

// The changes of `compare LEFT RIGHT --json`, as "old>new".
QStringList changes(const char *left, const char *right) {
  QProcess p;
  p.start(QStringLiteral(TESSARO_CLI),
          {QStringLiteral("compare"), fixture(left), fixture(right), QStringLiteral("--json")});
  EXPECT_TRUE(p.waitForFinished(60'000));
  EXPECT_LE(p.exitCode(), 1) << p.readAllStandardError().toStdString();
  const QJsonObject r = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  QStringList out;
  for (const QJsonValue h : r[QStringLiteral("hunks")].toArray()) {
    out << h[QStringLiteral("old")].toString() + u'>' + h[QStringLiteral("new")].toString();
  }
  return out;
}

TEST(PageFurniture, AWordFileAgainstItsOwnPdfHasNoChange) {
  EXPECT_EQ(changes("page-of.docx", "page-of.pdf"), QStringList());
  EXPECT_EQ(changes("pagina-di.docx", "pagina-di.pdf"), QStringList());
}

TEST(PageFurniture, AChangedListLabelAtThePageFootIsReported) {
  // "3. To assess…" stands where footers are looked for; it is body text all the same.
  const QStringList expected{QStringLiteral("3>4")};
  EXPECT_EQ(changes("page-of.pdf", "page-of-label-4.pdf"), expected);
  EXPECT_EQ(changes("page-of.docx", "page-of-label-4.pdf"), expected);
}

} // namespace
