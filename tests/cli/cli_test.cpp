// tessaro-cli as scripts use it: the real program on the bundled samples.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Outcome {
  int code = -1;
  QByteArray out;
  QString err;
};

Outcome cli(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(TESSARO_CLI), args);
  p.waitForFinished(60'000);
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

QString sample(const char *name) { return QStringLiteral(SAMPLES_DIR "/") + QString::fromUtf8(name); }

QJsonObject json(const Outcome &o) { return QJsonDocument::fromJson(o.out).object(); }

TEST(CliCompare, ReportsTheRevisionsOfTheSampleContract) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--json"});
  ASSERT_EQ(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["left"]["kind"], "docx");
  EXPECT_EQ(r["right"]["revs"]["count"], 11);
  EXPECT_EQ(r["right"]["revs"]["authors"], QJsonArray({"Avv. Giulia Rossi"}));
  EXPECT_EQ(r["right"]["date"], "2026-03-10T17:25:00.000Z");
  QStringList types;
  for (const QJsonValue h : r["hunks"].toArray()) {
    types << h["type"].toString();
    if (h["type"] == "move") {
      EXPECT_TRUE(h["partner"].isDouble());
    }
  }
  EXPECT_EQ(types.count(QStringLiteral("move")), 2);
  EXPECT_TRUE(types.contains(QStringLiteral("mod")));
  EXPECT_GT(r["sim"].toDouble(), 0.5);
}

TEST(CliCompare, RejectingTheRevisionsGivesBackTheOriginal) {
  const Outcome o = cli({"compare", sample("contratto-originale.docx"),
                         sample("contratto-rivisto.docx"), "--right-mode", "reject"});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.out.contains("I due testi sono identici"));
  // one file against itself, its revisions rejected on one side only
  const Outcome self = cli({"compare", sample("contratto-rivisto.docx"),
                            sample("contratto-rivisto.docx"), "--left-mode", "reject"});
  EXPECT_EQ(self.code, 1) << self.err.toStdString();
}

TEST(CliCompare, AWordFileAndItsPdfShareTheirText) {
  const Outcome o = cli({"compare", sample("contratto-rivisto.docx"),
                         sample("contratto-rivisto.pdf"), "--json"});
  ASSERT_LE(o.code, 1) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["right"]["kind"], "pdf");
  EXPECT_GT(r["sim"].toDouble(), 0.95);
}

TEST(CliCompare, ByDatePutsTheNewerFileOnTheRight) {
  const Outcome kept = cli({"compare", sample("contratto-rivisto.docx"),
                            sample("contratto-originale.docx"), "--json"});
  const QJsonObject k = json(kept);
  EXPECT_EQ(k["right"]["name"], "contratto-originale.docx");
  const Outcome swapped = cli({"compare", sample("contratto-rivisto.docx"),
                               sample("contratto-originale.docx"), "--json", "--by-date"});
  const QJsonObject s = json(swapped);
  EXPECT_EQ(s["right"]["name"], "contratto-rivisto.docx");
  EXPECT_TRUE(swapped.err.contains("«contratto-rivisto.docx»")) << swapped.err.toStdString();
}

TEST(CliCompare, RefusesFilesWithTheCatalogueTexts) {
  QTemporaryDir dir;
  const auto write = [&](const char *name, const QByteArray &bytes) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  };
  const QString good = sample("contratto-originale.docx");
  const struct {
    QString file;
    const char *message;
  } cases[] = {
      {write("vecchio.doc", "x"), "I file .doc non sono supportati: salvali come .docx da Word."},
      {write("foto.png", "x"), "«foto.png» non è un file .docx o .pdf."},
      {write("rotto.docx", "not a zip"), "Il file non è un documento Word valido (.docx)."},
      // a page without text, as a scan without a text layer; the damaged cross-reference table
      // is repaired on opening
      {write("scansione.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                              "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                              "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                              "trailer << /Root 1 0 R >>\n%%EOF\n"),
       "«scansione.pdf» non contiene testo selezionabile: probabilmente è una scansione."},
      {write("rotto.pdf", "%PDF-1.4 garbage"),
       "Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato."},
  };
  for (const auto &c : cases) {
    const Outcome o = cli({"compare", good, c.file});
    EXPECT_EQ(o.code, 2) << c.message;
    EXPECT_EQ(o.err.trimmed(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(cli({"compare", good}).code, 2);
  EXPECT_EQ(cli({"compare", good, good, "--left-mode", "maybe"}).code, 2);
}

TEST(CliDump, DescribesAWordPackage) {
  const Outcome o = cli({"dump", sample("contratto-rivisto.docx"), "--json"});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  const QJsonObject r = json(o);
  EXPECT_EQ(r["kind"], "docx");
  EXPECT_EQ(r["header"], "word/header1.xml");
  EXPECT_TRUE(r["text"].toString().contains("ventiquattro mesi"));
  const Outcome rejected = cli({"dump", sample("contratto-rivisto.docx"), "--json", "--mode", "reject"});
  const QJsonObject rj = json(rejected);
  EXPECT_TRUE(rj["text"].toString().contains("dodici mesi"));
}

} // namespace
