// `tessaro-cli export-pdf` as scripts use it: the file in place and exit 0, or exit 2 with the
// one message and nothing left under the chosen name.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Finished {
  int exit = -1;
  QString err;
};

Finished exportPdf(const QStringList &args) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro-cli"),
          QStringList{QStringLiteral("export-pdf")} + args);
  EXPECT_TRUE(p.waitForFinished(120'000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

const QString A = QStringLiteral(TESSARO_TEST_DATA "/pdf/two_columns_a.pdf");
const QString B = QStringLiteral(TESSARO_TEST_DATA "/pdf/two_columns_b.pdf");

TEST(ExportPdfCommand, WritesTheFileOrFailsWithTheCatalogueMessage) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("confronto.pdf"));
  const Finished ok = exportPdf({A, B, out, QStringLiteral("--layout"), QStringLiteral("both")});
  EXPECT_EQ(ok.exit, 0) << ok.err.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");

  const QString missing = dir.filePath(QStringLiteral("nessuna/cartella.pdf"));
  const Finished failed =
      exportPdf({A, B, missing, QStringLiteral("--layout"), QStringLiteral("redline")});
  EXPECT_EQ(failed.exit, 2);
  EXPECT_TRUE(failed.err.trimmed().endsWith(
      QStringLiteral("Non riesco a scrivere «%1»: la sua cartella non esiste.").arg(missing)))
      << failed.err.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("confronto.pdf")});
}

TEST(ExportPdfCommand, RefusesAMissingOrUnknownLayout) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("x.pdf"));
  for (const QStringList &args :
       {QStringList{A, B, out},
        QStringList{A, B, out, QStringLiteral("--layout"), QStringLiteral("tutto")}}) {
    const Finished r = exportPdf(args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_FALSE(QFile::exists(out));
  }
}

} // namespace
