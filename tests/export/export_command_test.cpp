// `tessaro-cli export-docx` on the bundled samples: every kind of pair, both views of a new
// version that carries its own tracked changes, and failures that leave nothing behind.
#include "export_fixture.h"

#include "word/docx_model.h"
#include "word/docx_package.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

QString sample(const char *name) {
  return QStringLiteral(SAMPLES_DIR "/") + QString::fromUtf8(name);
}

// The exit code starts at -1, which differs from both 0 and 2, the codes the tests look for.
struct CliResult {
  int exit = -1;
  QString err;
};

// Runs the real program and waits up to two minutes. Only the error output is kept, as the
// document itself goes to the path in the arguments.
CliResult cli(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(TESSARO_CLI), QStringList{QStringLiteral("export-docx")} + args);
  p.waitForFinished(120'000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Gives empty bytes if the file cannot be opened, so a missing export shows up in the check that
// reads it.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Word and PDF on either side, with the new version's own changes accepted or rejected. All pairs
// write to the same path, so from the second on an existing file is replaced.
TEST(ExportCommand, EveryKindOfPair) {
  QTemporaryDir dir;
  const struct {
    const char *left, *right, *mode;
  } pairs[] = {
      {"contratto-originale.docx", "contratto-rivisto.docx", "accept"},
      {"contratto-originale.docx", "contratto-rivisto.docx", "reject"},
      {"contratto-rivisto.pdf", "contratto-rivisto.docx", "accept"},
      {"contratto-originale.docx", "contratto-rivisto.pdf", "accept"},
      {"contratto-rivisto.pdf", "contratto-rivisto.pdf", "accept"},
  };
  for (const auto &p : pairs) {
    const QString out = dir.filePath(QStringLiteral("out.docx"));
    const CliResult r = cli({sample(p.left), sample(p.right), out, QStringLiteral("--right-mode"),
                             QString::fromLatin1(p.mode)});
    ASSERT_EQ(r.exit, 0) << p.left << " " << p.right << ": " << r.err.toStdString();
    const QByteArray docx = readAll(out);
    // Only asks that the result opens and that its reject view can be built. The text itself is
    // compared in the next test.
    EXPECT_NO_THROW(buildDocxModel(*loadDocx(docx), RevisionMode::Reject));
  }
}

// The mode decides how the new version's own changes are read before comparing. Accepting the
// export must give the new version in that mode, while rejecting it must give the original in both
// runs.
TEST(ExportCommand, OwnRevisionsShownAcceptedOrRejected) {
  QTemporaryDir dir;
  const QByteArray revised = readAll(sample("contratto-rivisto.docx"));
  for (const char *mode : {"accept", "reject"}) {
    const QString out = dir.filePath(QStringLiteral("%1.docx").arg(QLatin1String(mode)));
    ASSERT_EQ(cli({sample("contratto-originale.docx"), sample("contratto-rivisto.docx"), out,
                   QStringLiteral("--right-mode"), QString::fromLatin1(mode)})
                  .exit,
              0);
    const QByteArray docx = readAll(out);
    // The expected text is read from the input with the mode under test, the export's with Accept,
    // because its tracked changes now lead from the original to the version shown.
    EXPECT_EQ(viewText(docx, RevisionMode::Accept),
              viewText(revised, *revisionModeFromName(QString::fromLatin1(mode))))
        << mode;
    EXPECT_EQ(viewText(docx, RevisionMode::Reject),
              viewText(readAll(sample("contratto-originale.docx")), RevisionMode::Accept))
        << mode;
  }
}

// Three failures: a new version that is no zip archive, a folder in its place, and an output
// folder that does not exist.
TEST(ExportCommand, FailuresExitTwoAndLeaveNoFile) {
  QTemporaryDir dir;
  const QString notWord = dir.filePath(QStringLiteral("broken.docx"));
  QFile f(notWord);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a zip");
  f.close();
  const QString out = dir.filePath(QStringLiteral("out.docx"));
  const CliResult broken = cli({sample("contratto-originale.docx"), notWord, out});
  EXPECT_EQ(broken.exit, 2);
  EXPECT_TRUE(broken.err.contains(u"Il file non è un documento Word valido"))
      << broken.err.toStdString();
  const CliResult folder =
      cli({sample("contratto-originale.docx"), QStringLiteral(SAMPLES_DIR), out});
  EXPECT_EQ(folder.exit, 2);
  // Checked after both failing runs, since both were given the same output path.
  EXPECT_FALSE(QFile::exists(out));
  const CliResult noFolder =
      cli({sample("contratto-originale.docx"), sample("contratto-rivisto.docx"),
           dir.filePath(QStringLiteral("missing/out.docx"))});
  EXPECT_EQ(noFolder.exit, 2);
  // The whole error output must be this one message with the path filled in. It is trimmed to drop
  // the line end.
  EXPECT_EQ(noFolder.err.trimmed(),
            QStringLiteral("Non riesco a scrivere «%1»: la sua cartella non esiste.")
                .arg(dir.filePath(QStringLiteral("missing/out.docx"))));
}

} // namespace
} // namespace tessaro::test
