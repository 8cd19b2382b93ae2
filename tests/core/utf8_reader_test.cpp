/*
 * Checks a reader that takes UTF-8 bytes piece by piece against Qt's decoding of the same bytes in
 * one go. Pieces are appended in order, then valid() is asked, and the text is taken only if it
 * holds.
 */
#include "core/utf8_reader.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

namespace tessaro {
namespace {

// The text read in pieces of `piece` bytes.
Utf8Reader readInPieces(const QByteArray &bytes, qsizetype piece) {
  Utf8Reader reader(bytes.size());
  for (qsizetype at = 0; at < bytes.size(); at += piece) {
    // The last piece may be shorter, and sliced() must stay inside the bytes.
    reader.append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
  }
  return reader;
}

TEST(Utf8Reader, ReadsInAnyPiecesWhatOneWholeDecodingReads) {
  const char *const cases[] = {
      "",
      "plain ASCII",
      "città perché",
      "\xEF\xBB\xBFwith a byte order mark",
      "a byte order mark \xEF\xBB\xBF inside",
      "\xF0\x9F\x98\x80 and \xE2\x82\xAC",
      "cut off \xC3",
      "cut off \xE2\x82",
      "cut off \xF0\x9F\x98",
      "overlong \xC0\xAF",
      "stray \x80 continuation",
      "ends with a stray \x80",
      "encoded surrogate \xED\xA0\x80",
      "beyond U+10FFFF \xF4\x90\x80\x80",
      "a lead byte \xE2 before ASCII",
  };
  for (const char *c : cases) {
    const QByteArray bytes(c);
    // Stateless makes a sequence cut off at the end an error. Otherwise the decoder would keep it
    // and wait for more bytes.
    QStringDecoder whole(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString expected = whole(bytes);
    // Pieces of one byte split every multi-byte sequence. The lower limit of 1 lets the empty
    // input run once too.
    for (qsizetype piece = 1; piece <= std::max<qsizetype>(bytes.size(), 1); ++piece) {
      Utf8Reader reader = readInPieces(bytes, piece);
      ASSERT_EQ(reader.valid(), !whole.hasError()) << c << " in pieces of " << piece;
      if (reader.valid()) {
        ASSERT_EQ(reader.take(), expected) << c << " in pieces of " << piece;
      }
    }
  }
}

TEST(Utf8Reader, GrowsPastTheExpectedSize) {
  // A file may grow while it is read: the size it had is a hint.
  Utf8Reader reader(2);
  const QByteArray piece("0123456789 città ");
  QString expected;
  for (int i = 0; i < 1000; ++i) {
    reader.append(piece);
    expected += QString::fromUtf8(piece);
  }
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(reader.take(), expected);
}

} // namespace
} // namespace tessaro
