/*
 * Tests the ZIP reader on archives that writeZip builds in memory and the tests then alter at
 * fixed header offsets. The small helpers at the top find and rewrite the little-endian fields.
 * Failures come in three grades, and the tests hold them apart: UserError for bytes that are no
 * Word document, DamagedFile for an archive that is broken as a whole, and DamagedEntry for one
 * bad entry beside readable ones. The last tests compress long runs of zeros to reach the limits
 * on inflated size.
 */
#include "word/zip_reader.h"

#include "core/limits.h"
#include "core/records.h"
#include "export/zip_writer.h"
#include "word/damaged_file.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>

namespace tessaro {
namespace {

// ZIP fields are stored low byte first. The position must lie inside the array, since nothing here
// extends it.
void set16(QByteArray &b, qsizetype at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void set32(QByteArray &b, qsizetype at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}
uint32_t get32(const QByteArray &b, qsizetype at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) {
    // The cast to an unsigned byte matters: a plain char of 0xFF may be -1, and its sign bits
    // would overwrite the higher bytes already gathered.
    v = (v << 8) | static_cast<uint8_t>(b[at + k]);
  }
  return v;
}

// The end record takes 22 bytes when the archive has no comment, so this holds only until
// something is appended to the file.
qsizetype endRecord(const QByteArray &z) { return z.size() - 22; }
// Reads the offset recorded in the end record instead of searching, so a test that inserts bytes
// before the directory must correct that field itself.
qsizetype directory(const QByteArray &z) { return get32(z, endRecord(z) + 16); }

// Passes the bytes through as a raw entry with method 0, so both sizes are equal and the checksum
// has to be supplied here.
ZipOutEntry stored(const QString &name, const QByteArray &data) {
  ZipRawEntry r;
  r.method = 0;
  r.crc = crc32(data);
  r.csize = r.usize = static_cast<uint32_t>(data.size());
  r.data = data;
  return {name, std::nullopt, r};
}

QByteArray twoEntries() {
  return writeZip({{QStringLiteral("word/document.xml"), QStringLiteral("<doc>testo</doc>"), {}},
                   {QStringLiteral("b.txt"), QStringLiteral("bee"), {}}});
}

// Only a UserError with this exact message passes; a DamagedFile would leave the function uncaught
// and fail the test.
void expectNotDocx(const QByteArray &file) {
  try {
    openZip(file);
    FAIL() << "opened";
  } catch (const UserError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Il file non è un documento Word valido (.docx)."));
  }
}

TEST(OpenZip, TooShortOrWithoutEndRecordIsNotADocx) {
  expectNotDocx(QByteArray());
  // One byte less than the smallest possible end record.
  expectNotDocx(QByteArray(21, '\0'));
  expectNotDocx(QByteArray(5000, 'x'));
}

TEST(OpenZip, FindsAnEndRecordBehindTheLongestComment) {
  QByteArray z = twoEntries();
  // The comment length is written before the comment is appended, because endRecord would point
  // into the comment afterwards. 65,535 is the most that its 16-bit field can hold.
  set16(z, endRecord(z) + 20, 65'535);
  QByteArray withComment = z + QByteArray(65'535, 'c');
  EXPECT_EQ(names(openZip(withComment)).size(), 2u);
  // One byte more and the end record lies outside the search window.
  expectNotDocx(z + QByteArray(65'536, 'c'));
}

TEST(OpenZip, NamesAreExactCaseSensitiveAndInDirectoryOrder) {
  const ZipArchive zip = openZip(twoEntries());
  EXPECT_EQ(names(zip),
            (std::vector<QString>{QStringLiteral("word/document.xml"), QStringLiteral("b.txt")}));
  EXPECT_EQ(text(zip, QStringLiteral("b.txt")), QStringLiteral("bee"));
  EXPECT_FALSE(text(zip, QStringLiteral("B.txt")));
  EXPECT_FALSE(bytes(zip, QStringLiteral("missing")));
  // Asking raw for a missing name is an error, while text and bytes return an empty result for it.
  EXPECT_THROW(raw(zip, QStringLiteral("missing")), std::runtime_error);
}

TEST(OpenZip, LegacyNameBytesBecomeReplacementCharacters) {
  QByteArray z = writeZip({{QStringLiteral("cafX.txt"), QStringLiteral("1"), {}},
                           {QStringLiteral("plain.txt"), QStringLiteral("2"), {}}});
  // The name follows the 46 fixed bytes of the central record.
  const qsizetype name = directory(z) + 46;
  ASSERT_EQ(z[name + 3], 'X');
  // Only the central name changes and the local header still says cafX.txt, so the read below also
  // shows that entries are known by their central name.
  z[name + 3] = '\xE9'; // "café" in Latin-1
  const ZipArchive zip = openZip(z);
  EXPECT_EQ(names(zip)[0], QStringLiteral("caf\uFFFD.txt"));
  EXPECT_EQ(names(zip)[1], QStringLiteral("plain.txt"));
  EXPECT_EQ(text(zip, QStringLiteral("caf\uFFFD.txt")), QStringLiteral("1"));
}

TEST(OpenZip, ALaterDuplicateNameReplacesTheEntryButKeepsItsPlace) {
  const ZipArchive zip = openZip(writeZip({{QStringLiteral("a"), QStringLiteral("first"), {}},
                                           {QStringLiteral("b"), QStringLiteral("b"), {}},
                                           {QStringLiteral("a"), QStringLiteral("second"), {}}}));
  EXPECT_EQ(names(zip), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(text(zip, QStringLiteral("a")), QStringLiteral("second"));
}

TEST(OpenZip, ACountBeyondTheRecordsKeepsWhatWasRead) {
  QByteArray z = twoEntries();
  // The end record now promises 40 entries while the directory holds two.
  set16(z, endRecord(z) + 10, 40);
  EXPECT_EQ(names(openZip(z)).size(), 2u);
}

TEST(OpenZip, DirectoryPastTheEndIsAnOrdinaryError) {
  // The first offset would become -1 in a signed 32-bit integer. The second is still positive
  // there but passes the maximum once the 46 bytes of a record are added.
  for (const uint32_t offset : {0xFFFFFFFFu, 0x7FFFFFF0u}) {
    QByteArray z = twoEntries();
    set32(z, endRecord(z) + 16, offset);
    EXPECT_THROW(openZip(z), DamagedFile);
    try {
      // The handler for UserError comes first, so it would also catch a DamagedFile that had been
      // derived from it, which the check above cannot tell.
      openZip(z);
    } catch (const UserError &) {
      ADD_FAILURE() << "a damaged directory is not a user error";
    } catch (const DamagedFile &) {
    }
  }
  // A name running past the end of the bytes.
  QByteArray z = twoEntries();
  // This field is the length of the first central record's name.
  set16(z, directory(z) + 28, 60'000);
  EXPECT_THROW(openZip(z), DamagedFile);
}

TEST(ZipRead, StoredTextLosesItsByteOrderMark) {
  // The literal is split because a hex escape takes every hex digit that follows, and the c of the
  // text would be read as part of \xBF.
  const QByteArray data("\xEF\xBB\xBF"
                        "ci\xC3\xA0o");
  const ZipArchive zip = openZip(writeZip({stored(QStringLiteral("t.xml"), data)}));
  EXPECT_EQ(text(zip, QStringLiteral("t.xml")), QStringLiteral("ciào"));
  EXPECT_EQ(bytes(zip, QStringLiteral("t.xml")), data);
  // The mark is removed and not merely invisible: four characters remain of the eight bytes.
  EXPECT_EQ(text(zip, QStringLiteral("t.xml"))->size(), 4);
}

TEST(ZipRead, InvalidUtf8TextBecomesReplacementCharacters) {
  const ZipArchive zip = openZip(writeZip({stored(QStringLiteral("t"), "a\xFF"
                                                                       "b")}));
  EXPECT_EQ(text(zip, QStringLiteral("t")), QStringLiteral("a\uFFFDb"));
}

// The local header may carry a different extra field from the central record. A reader that used
// the central lengths would start four bytes early and return the extra field as data.
TEST(ZipRead, DataStartComesFromTheLocalHeaderLengths) {
  QByteArray z = writeZip({stored(QStringLiteral("a.txt"), "payload")});
  // Give the local header a 4-byte extra field that the central record does not have.
  const qsizetype afterName = 30 + 5;
  z.insert(afterName, QByteArray("\x01\x02\x03\x04", 4));
  set16(z, 28, 4);
  // The directory has moved by the four inserted bytes. The end record's position is taken from
  // the new size, so only the recorded offset needs correcting.
  set32(z, endRecord(z) + 16, directory(z) + 4);
  EXPECT_EQ(bytes(openZip(z), QStringLiteral("a.txt")), QByteArray("payload"));
}

TEST(ZipRead, EntryWithADataDescriptorReadsThroughTheCentralSizes) {
  QByteArray z = writeZip(
      {{QStringLiteral("d.xml"), QString(QStringLiteral("descrittore ")).repeated(50), {}}});
  // The compressed size has to be read before the loop below clears it, as it tells where the
  // descriptor goes.
  const uint32_t csize = get32(z, 18);
  // Streamed form: flag bit 3, zero CRC and sizes locally, a descriptor after the data.
  set16(z, 6, 0x0808);
  for (const qsizetype at : {14, 18, 22}) {
    set32(z, at, 0);
  }
  QByteArray descriptor(16, '\0');
  // Only the signature is filled in and the checksum and sizes stay zero, so the read succeeds
  // only if the central record supplies them.
  set32(descriptor, 0, 0x08074B50);
  z.insert(30 + 5 + csize, descriptor);
  set32(z, endRecord(z) + 16, directory(z) + 16);
  EXPECT_EQ(text(openZip(z), QStringLiteral("d.xml")),
            QString(QStringLiteral("descrittore ")).repeated(50));
}

// Each case harms the first entry alone, whose central record opens the directory and whose data
// begins after 30 header bytes and a 17-character name.
TEST(ZipRead, DamagedDataFailsOnlyThatEntry) {
  const QString doc = QStringLiteral("word/document.xml");
  const struct {
    const char *what;
    void (*damage)(QByteArray &z);
  } cases[] = {
      {"checksum", [](QByteArray &z) { set32(z, directory(z) + 16, get32(z, directory(z) + 16) ^ 1); }},
      {"foreign method", [](QByteArray &z) { set16(z, directory(z) + 10, 12); }}, // bzip2
      // The stream ends before its final block.
      {"cut stream", [](QByteArray &z) { set32(z, directory(z) + 20, 3); }},
      {"corrupt stream", [](QByteArray &z) { z[30 + 17] = '\xFF'; z[30 + 18] = '\xFF'; }},
      {"local header past the end",
       [](QByteArray &z) { set32(z, directory(z) + 42, static_cast<uint32_t>(z.size() - 10)); }},
  };
  for (const auto &c : cases) {
    QByteArray z = twoEntries();
    c.damage(z);
    // Opening stays outside the expected throw: the damage must surface only when the entry is
    // read, so that the other entry remains usable.
    const ZipArchive zip = openZip(z);
    EXPECT_THROW(bytes(zip, doc), DamagedEntry) << c.what;
    EXPECT_EQ(text(zip, QStringLiteral("b.txt")), QStringLiteral("bee")) << c.what;
  }
}

TEST(ZipRead, StreamsEndingJustPastAnOutputStepInflateWhole) {
  // Random letters just past 64 KiB: for some of them the last input byte is read while a
  // literal still waits for output room, which is no truncation.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    // The sizes lie one or two bytes past one output step, and one byte past two.
    for (const int size : {65'537, 65'538, 131'073}) {
      QByteArray letters(size, '\0');
      for (char &c : letters) {
        c = static_cast<char>('a' + rng() % 26);
      }
      const ZipArchive zip =
          openZip(writeZip({{QStringLiteral("t"), QString::fromLatin1(letters), std::nullopt}}));
      EXPECT_EQ(bytes(zip, QStringLiteral("t")), letters) << seed << " " << size;
    }
  }
}

TEST(ZipRead, EveryTruncationFailsCleanly) {
  const QByteArray z = twoEntries();
  // Every proper prefix is tried. The results are discarded, since what counts is that nothing but
  // the two expected exceptions gets out.
  for (qsizetype len = 0; len < z.size(); ++len) {
    try {
      const ZipArchive zip = openZip(z.left(len));
      for (const QString &n : names(zip)) {
        bytes(zip, n);
        raw(zip, n);
      }
    } catch (const UserError &) {
    } catch (const DamagedFile &) {
    }
  }
}

TEST(ZipRead, RawIsTheStoredBytesAndFields) {
  const QByteArray z = twoEntries();
  const ZipArchive zip = openZip(z);
  const ZipRawEntry r = raw(zip, QStringLiteral("b.txt"));
  EXPECT_EQ(r.method, 8);
  EXPECT_EQ(r.crc, crc32(QByteArray("bee")));
  EXPECT_EQ(r.usize, 3u);
  EXPECT_EQ(r.data.size(), r.csize);
  // The data begins after the local header's 30 bytes and the five of the name. Comparing
  // addresses works because z is not modified after opening; a write could move it to a buffer of
  // its own.
  EXPECT_EQ(r.data.data(), z.constData() + r.off + 30 + 5); // a view, not a copy
}

// A raw DEFLATE stream of `size` zero bytes, made without holding them.
QByteArray deflatedZeros(int64_t size) {
  z_stream s{};
  // Negative window bits make zlib leave out its own header and trailer, which is the form a ZIP
  // entry holds.
  EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY),
            Z_OK);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray out;
  QByteArray chunk(1 << 16, '\0');
  // The size must be above zero, because the stream is finished only inside this loop.
  for (int64_t left = size; left > 0;) {
    const int64_t n = std::min<int64_t>(left, zeros.size());
    left -= n;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    s.avail_in = static_cast<uInt>(n);
    // A full output buffer may mean that more is waiting, so deflate runs again on the same input
    // until some room is left over.
    do {
      s.next_out = reinterpret_cast<Bytef *>(chunk.data());
      s.avail_out = chunk.size();
      // The remaining count is already lowered, so zero here marks the last piece and closes the
      // stream.
      deflate(&s, left ? Z_NO_FLUSH : Z_FINISH);
      out.append(chunk.constData(), chunk.size() - s.avail_out);
    } while (s.avail_out == 0);
  }
  deflateEnd(&s);
  return out;
}

uint32_t zerosCrc(int64_t size) {
  const QByteArray zeros(1 << 20, '\0');
  uLong crc = crc32_z(0, nullptr, 0);
  // The count may drop below zero on the last round; the minimum has by then limited that piece to
  // what was left.
  for (int64_t left = size; left > 0; left -= zeros.size()) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef *>(zeros.constData()),
                  static_cast<size_t>(std::min<int64_t>(left, zeros.size())));
  }
  return static_cast<uint32_t>(crc);
}

// The recorded size is free to lie, but the checksum is the true one, so a failing read comes from
// the size limits and not from a mismatch.
ZipArchive bomb(int64_t inflated, uint32_t recorded) {
  static QByteArray keep; // the archive's views must outlive it
  keep = deflatedZeros(inflated);
  ZipRawEntry r;
  r.method = 8;
  r.crc = zerosCrc(inflated);
  r.csize = static_cast<uint32_t>(keep.size());
  r.usize = recorded;
  r.data = keep;
  return openZip(writeZip({{QStringLiteral("word/document.xml"), std::nullopt, r}}));
}

TEST(ZipBomb, AnEntryInflatingPastItsLimitFailsAsDamaged) {
  const ZipArchive zip = bomb(limits::ZIP_MAX_ENTRY_INFLATED + (1 << 20), 1000);
  try {
    bytes(zip, QStringLiteral("word/document.xml"));
    ADD_FAILURE() << "read";
  } catch (const DamagedEntry &) {
    ADD_FAILURE() << "a bomb fails the whole file, not one entry";
  } catch (const DamagedFile &) {
  }
}

TEST(ZipBomb, AnEntryMayInflateOnlyALittlePastItsRecordedSize) {
  // The first two cases sit on both sides of the allowed overrun, one byte apart. In the last the
  // recorded size is true, so only the limit for a single entry can stop it.
  const struct {
    int64_t inflated;
    uint32_t recorded;
    bool reads;
  } cases[] = {
      {1000 + limits::ZIP_MAX_INFLATE_OVERRUN, 1000, true},
      {1001 + limits::ZIP_MAX_INFLATE_OVERRUN, 1000, false},
      {64 << 20, 0, false},
      // An honest size past the limit fails all the same.
      {limits::ZIP_MAX_ENTRY_INFLATED + 1,
       static_cast<uint32_t>(limits::ZIP_MAX_ENTRY_INFLATED + 1), false},
  };
  for (const auto &c : cases) {
    const ZipArchive zip = bomb(c.inflated, c.recorded);
    if (c.reads) {
      EXPECT_EQ(bytes(zip, QStringLiteral("word/document.xml"))->size(), c.inflated);
    } else {
      EXPECT_THROW(bytes(zip, QStringLiteral("word/document.xml")), DamagedFile) << c.inflated;
    }
  }
}

TEST(ZipBomb, EntriesTogetherInflatingPastTheTotalFailAsDamaged) {
  // Staying 1 MiB below the limit for one entry leaves the total as the only limit that can be
  // hit.
  const int64_t each = limits::ZIP_MAX_ENTRY_INFLATED - (1 << 20);
  const ZipArchive zip = bomb(each, static_cast<uint32_t>(each));
  // Rounding down gives the number of whole reads within the total, so one more must pass it.
  // Reading the same entry again counts each time, and the archive keeps the sum between calls.
  const int fits = static_cast<int>(limits::ZIP_MAX_TOTAL_INFLATED / each);
  for (int k = 0; k < fits; ++k) {
    EXPECT_EQ(bytes(zip, QStringLiteral("word/document.xml"))->size(), each);
  }
  EXPECT_THROW(bytes(zip, QStringLiteral("word/document.xml")), DamagedFile);
}

} // namespace
} // namespace tessaro
