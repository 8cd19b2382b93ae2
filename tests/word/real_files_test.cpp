// Packages written by a real word processor (tests/data/word/README.md).
#include "word/docx_package.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A fixture that can't be opened is recorded as a failure without ending the test, so the empty
// array read from it still reaches loadDocx.
QByteArray fixture(const char *name) {
  QFile f(QStringLiteral(TESSARO_TEST_DATA "/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// Authors and media are compared as ordered lists. The authors of the last case are not in
// alphabetical order, so a loader that sorted them would fail here.
TEST(RealFiles, LibreOfficePackagesReadAsTheirXmlSays) {
  const QDateTime march5(QDate(2024, 3, 5), QTime(10, 20), QTimeZone::utc());
  const struct {
    const char *file;
    int revs;
    std::vector<QString> authors;
    std::optional<QString> header, footer;
    std::vector<QString> media;
    int abstractNums;
    QDateTime modified;
  } cases[] = {{"revisioni-lo.docx",
                3,
                {QStringLiteral("Mario Rossi"), QStringLiteral("Anna Bianchi")},
                QStringLiteral("word/header1.xml"),
                QStringLiteral("word/footer1.xml"),
                {QStringLiteral("word/media/image1.png")},
                2,
                march5},
               {"semplice-lo.docx", 0, {}, std::nullopt, std::nullopt, {}, 0, march5},
               // Two sections with even, default and first-page headers: the last section's
               // default ones are drawn; the picture of the first section's first-page footer is
               // listed, as that footer is compared too.
               {"sezioni-lo.docx",
                2,
                {QStringLiteral("Zoe"), QStringLiteral("Ada")},
                QStringLiteral("word/header5.xml"),
                QStringLiteral("word/footer5.xml"),
                {QStringLiteral("word/media/image1.png")},
                0,
                QDateTime(QDate(2023, 11, 20), QTime(16, 45, 30), QTimeZone::utc())}};
  for (const auto &c : cases) {
    // Adds the package name to the failures below, as most of the comparisons don't tell which
    // case they belong to.
    SCOPED_TRACE(c.file);
    const auto pkg = loadDocx(fixture(c.file));
    EXPECT_EQ(pkg->modified, c.modified);
    EXPECT_EQ(pkg->revs.count, c.revs);
    EXPECT_EQ(pkg->revs.authors, c.authors);
    // An absent header becomes nullopt before its path is read, so one comparison catches a wrong
    // path, a missing header and an unexpected one. The footer is handled alike.
    EXPECT_EQ(pkg->header ? std::optional(pkg->header->path) : std::nullopt, c.header);
    EXPECT_EQ(pkg->footer ? std::optional(pkg->footer->path) : std::nullopt, c.footer);
    std::vector<QString> media;
    for (const auto &[path, picture] : pkg->media) {
      media.push_back(path);
      // The hex escape ends at P, which is no hex digit, so the literal is the byte 0x89 followed
      // by "PNG", the start of the PNG signature.
      EXPECT_TRUE(picture.bytes.startsWith("\x89PNG"));
    }
    EXPECT_EQ(media, c.media);
    EXPECT_FALSE(pkg->styles.raw.isEmpty());
    EXPECT_EQ(pkg->numbering.abs.size(), c.abstractNums);
    EXPECT_TRUE(firstNamed(*pkg->doc, "body", W));
  }
}

} // namespace
} // namespace tessaro
