// Replays the fuzz target's seed corpus, and checks the seeds written by other ZIP writers.
#include "support/fuzz_replay.h"
#include "word/docx_package.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


namespace tessaro {
namespace {

const QString CORPUS = QStringLiteral(TESSARO_FUZZ_CORPUS "/zip_reader");

QByteArray seed(const QString &name) {
  QFile f(QDir(CORPUS).filePath(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return f.readAll();
}

TEST(ZipReaderFuzz, ReplaysTheSeedCorpus) { EXPECT_GT(test::replayCorpus(CORPUS), 0); }

// Seeds written by Python's zipfile: deflated, stored, and streamed with data descriptors.
TEST(ZipReaderFuzz, SeedsFromAnotherWriterReadAlike) {
  for (const char *name : {"deflated.docx", "stored.docx", "data-descriptor.docx"}) {
    const auto pkg = loadDocx(seed(QString::fromLatin1(name)));
    EXPECT_STREQ(firstNamed(*pkg->doc, "t").text().get(), "Ciao") << name;
    ASSERT_TRUE(pkg->header) << name;
    EXPECT_EQ(pkg->header->path, QStringLiteral("word/header1.xml"));
    EXPECT_EQ(pkg->revs.count, 1);
    EXPECT_EQ(pkg->revs.authors, std::vector<QString>{QStringLiteral("A")});
    EXPECT_EQ(pkg->media.size(), 1u);
    EXPECT_EQ(pkg->styles.defP, QStringLiteral("N"));
    EXPECT_TRUE(pkg->modified);
  }
}

} // namespace
} // namespace tessaro
