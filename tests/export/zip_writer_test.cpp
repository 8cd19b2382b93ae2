/*
 * Checks the ZIP writer at three levels: its bytes against the format's fixed offsets, its output
 * reopened with the project's own reader, and its output tested by the system's unzip tool. An
 * entry is given either as text, which the writer compresses, or as a raw entry whose stored
 * bytes, method, CRC and sizes pass through unchanged. Most layout checks read little-endian
 * fields with le16 and le32, and the fixed moment WHEN makes the time fields predictable.
 */
#include "export/zip_writer.h"

#include "word/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The casts come first because char may be signed: a byte such as 0x98 would otherwise turn
// negative and fill the upper bits. The bytes A3 98 give 0x98A3. The caller must keep at + 1
// inside the array.
uint16_t le16(const QByteArray &b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}
// Low half first: the bytes 50 4B 03 04 read as 0x04034B50. The high half is widened before the
// shift so that its top bit cannot overflow a signed int.
uint32_t le32(const QByteArray &b, qsizetype at) {
  return le16(b, at) | (static_cast<uint32_t>(le16(b, at + 2)) << 16);
}

// ZIP times carry no zone, so the moment is given in local time and packs to the same digits
// wherever the test runs.
const QDateTime WHEN(QDate(2026, 12, 17), QTime(19, 5, 7), Qt::LocalTime);

TEST(Crc32, MatchesReferenceVectors) {
  // No bytes give zero, which the empty entry further down relies on.
  EXPECT_EQ(crc32(QByteArray()), 0u);
  EXPECT_EQ(crc32(QByteArray("abc")), 0x352441C2u);
  EXPECT_EQ(crc32(QByteArray("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32(QByteArray("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  EXPECT_EQ(CRC_TABLE[1], 0x77073096u);
  // Index 128 has just its top bit set, so seven shifts leave 1 and the eighth brings in the
  // polynomial itself. A wrong polynomial or bit order shows up here.
  EXPECT_EQ(CRC_TABLE[128], 0xEDB88320u);
  EXPECT_EQ(CRC_TABLE[255], 0x2D02EF8Du);
}

TEST(DosDateTime, PacksLocalTimeAndDate) {
  const DosDateTime d = dosDateTime(WHEN);
  // Hour, minute and half the seconds share 16 bits: 19 × 2048 + 5 × 32 + 3 = 0x98A3. Seconds are
  // kept in steps of two, so 7 becomes 3.
  EXPECT_EQ(d.time, 0x98A3);
  // Years count from 1980: 46 × 512 + 12 × 32 + 17 = 0x5D91.
  EXPECT_EQ(d.date, 0x5D91);
}

TEST(WriteZip, EmptyListIsTheBareEndRecord) {
  const QByteArray z = writeZip({}, WHEN);
  // An end record without an archive comment is 22 bytes: the signature, then counts, size, offset
  // and comment length, all zero here.
  ASSERT_EQ(z.size(), 22);
  EXPECT_EQ(le32(z, 0), 0x06054B50u);
  EXPECT_EQ(z.mid(4), QByteArray(18, '\0'));
}

TEST(WriteZip, LaysOutHeadersDirectoryAndEndRecord) {
  const QString name = QStringLiteral("word/caffè.xml"); // è is two UTF-8 bytes
  const QByteArray z =
      writeZip({{name, QStringLiteral("<a/>"), {}}, {QStringLiteral("b"), QString(), {}}}, WHEN);
  const QByteArray nameUtf8 = name.toUtf8();
  // The name has 14 characters but 15 bytes, so a length field that counted characters would be
  // caught below.
  ASSERT_EQ(nameUtf8.size(), name.size() + 1);

  // First local header.
  EXPECT_EQ(le32(z, 0), 0x04034B50u);
  EXPECT_EQ(le16(z, 4), 20);
  // This flag bit marks the name as UTF-8; without it, other tools may read "è" in an older code
  // page.
  EXPECT_EQ(le16(z, 6), 0x0800);
  EXPECT_EQ(le16(z, 8), 8);
  EXPECT_EQ(le16(z, 10), 0x98A3);
  EXPECT_EQ(le16(z, 12), 0x5D91);
  EXPECT_EQ(le32(z, 14), crc32(QByteArray("<a/>")));
  // The compressed size depends on the compressor, so it is read back, not fixed, and then used to
  // find the second header.
  const uint32_t csize1 = le32(z, 18);
  EXPECT_EQ(le32(z, 22), 4u);
  EXPECT_EQ(le16(z, 26), nameUtf8.size());
  EXPECT_EQ(le16(z, 28), 0);
  EXPECT_EQ(z.mid(30, nameUtf8.size()), nameUtf8);

  // Second local header: the empty text.
  const qsizetype second = 30 + nameUtf8.size() + csize1;
  EXPECT_EQ(le32(z, second), 0x04034B50u);
  EXPECT_EQ(le32(z, second + 14), 0u);
  EXPECT_EQ(le32(z, second + 22), 0u);
  const uint32_t csize2 = le32(z, second + 18);
  EXPECT_GT(csize2, 0u); // the compressor's stream for empty input

  // End record and directory.
  const qsizetype end = z.size() - 22;
  EXPECT_EQ(le32(z, end), 0x06054B50u);
  EXPECT_EQ(le16(z, end + 8), 2);
  EXPECT_EQ(le16(z, end + 10), 2);
  const qsizetype dir = le32(z, end + 16);
  // The directory must follow the second entry with no gap: its 30-byte header, its one-byte name
  // and its data.
  EXPECT_EQ(dir, second + 30 + 1 + csize2);
  // Two 46-byte records plus their names: 46 + 15 + 46 + 1 = 108.
  EXPECT_EQ(le32(z, end + 12), 46u + nameUtf8.size() + 46 + 1);
  EXPECT_EQ(le32(z, dir), 0x02014B50u);
  EXPECT_EQ(le16(z, dir + 4), 20);
  EXPECT_EQ(le16(z, dir + 8), 0x0800);
  // Each directory record points back to its local header: the first at 0, the second where the
  // header was found above.
  EXPECT_EQ(le32(z, dir + 42), 0u);
  const qsizetype dir2 = dir + 46 + nameUtf8.size();
  EXPECT_EQ(le32(z, dir2), 0x02014B50u);
  EXPECT_EQ(le16(z, dir2 + 8), 0x0800);
  EXPECT_EQ(le32(z, dir2 + 42), second);
}

TEST(WriteZip, ReopensWithTheReader) {
  // 45,000 repetitive characters, so the compressed and the plain size are far apart.
  const QString big = QString(QStringLiteral("ripetuto ")).repeated(5000);
  const QByteArray z = writeZip({{QStringLiteral("a.xml"), big, {}},
                                 {QStringLiteral("vuoto"), QString(), {}},
                                 {QStringLiteral("città/è.txt"), QStringLiteral("ü"), {}}},
                                WHEN);
  const ZipArchive zip = openZip(z);
  EXPECT_EQ(names(zip), (std::vector<QString>{QStringLiteral("a.xml"), QStringLiteral("vuoto"),
                                              QStringLiteral("città/è.txt")}));
  EXPECT_EQ(text(zip, QStringLiteral("a.xml")), big);
  // An empty entry must come back as present with empty text, which differs from an entry that is
  // not there.
  EXPECT_EQ(text(zip, QStringLiteral("vuoto")), QString());
  EXPECT_EQ(text(zip, QStringLiteral("città/è.txt")), QStringLiteral("ü"));
}

TEST(WriteZip, CopiedEntriesKeepStoredBytesMethodCrcAndSizes) {
  const QByteArray original =
      writeZip({{QStringLiteral("x.xml"), QStringLiteral("<x>uno</x>"), {}},
                {QStringLiteral("y.bin"), QString(QStringLiteral("due ")).repeated(100), {}}},
               WHEN);
  const ZipArchive a = openZip(original);
  std::vector<ZipOutEntry> copy;
  for (const QString &n : names(a)) {
    // No text is given, so the raw entry supplies the content. The later date passed to writeZip
    // must leave these fields alone.
    copy.push_back({n, std::nullopt, raw(a, n)});
  }
  const ZipArchive b = openZip(writeZip(copy, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))));
  ASSERT_EQ(names(b), names(a));
  for (const QString &n : names(a)) {
    const ZipRawEntry ra = raw(a, n), rb = raw(b, n);
    EXPECT_EQ(rb.method, ra.method);
    EXPECT_EQ(rb.crc, ra.crc);
    EXPECT_EQ(rb.csize, ra.csize);
    EXPECT_EQ(rb.usize, ra.usize);
    EXPECT_EQ(rb.data, ra.data);
  }
}

TEST(WriteZip, RefusesACopiedEntryCutShort) {
  const QByteArray data("abc");
  // The entry claims 10 stored bytes but holds 3. Writing it would put every later offset out of
  // step, so the writer must throw.
  ZipRawEntry cut;
  cut.csize = 10;
  cut.data = data;
  EXPECT_THROW(writeZip({{QStringLiteral("x"), std::nullopt, cut}}), std::runtime_error);
}

TEST(WriteZip, PassesUnzipIntegrityTest) {
  const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  if (unzip.isEmpty()) {
    GTEST_SKIP() << "unzip not installed";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray stored("stored bytes");
  ZipRawEntry raw;
  // Method 0 means stored without compression, so both sizes are the length of the data itself.
  raw.method = 0;
  raw.crc = crc32(stored);
  raw.csize = raw.usize = stored.size();
  raw.data = stored;
  QFile f(dir.filePath(QStringLiteral("t.zip")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One compressed entry, one copied as stored under a non-ASCII name, and one empty, so both ways
  // of writing an entry meet an outside reader.
  f.write(writeZip({{QStringLiteral("word/document.xml"),
                     QString(QStringLiteral("<w:t>ciao</w:t>")).repeated(300),
                     {}},
                    {QStringLiteral("media/è.bin"), std::nullopt, raw},
                    {QStringLiteral("empty"), QString(), {}}}));
  // Closing flushes the archive to disk before unzip opens it.
  f.close();
  QProcess p;
  // With -t, unzip unpacks each entry without writing it out and checks its CRC; exit code 0 means
  // no errors.
  p.start(unzip, {QStringLiteral("-t"), f.fileName()});
  ASSERT_TRUE(p.waitForFinished(30'000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

} // namespace
} // namespace tessaro
