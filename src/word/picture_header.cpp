/*
 * Recognises a picture format by its leading signature and reads width and height from fixed
 * header offsets, or for JPEG by walking the segments up to the frame header. The byte readers do
 * no bounds checks of their own, so each caller compares the size with the last byte it needs
 * first.
 */
#include "word/picture_header.h"

#include <cstdlib>

namespace tessaro {
namespace {

// Bytes go through uint8_t because char may be signed: 0xFF would otherwise widen to a value with
// all high bits set and spoil the result.
uint32_t be16(QByteArrayView b, qsizetype at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8) |
         static_cast<uint8_t>(b[at + 1]);
}
uint32_t be32(QByteArrayView b, qsizetype at) { return (be16(b, at) << 16) | be16(b, at + 2); }
uint32_t le16(QByteArrayView b, qsizetype at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         static_cast<uint8_t>(b[at]);
}
uint32_t le24(QByteArrayView b, qsizetype at) {
  return le16(b, at) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16);
}
uint32_t le32(QByteArrayView b, qsizetype at) { return le16(b, at) | (le16(b, at + 2) << 16); }

bool startsWith(QByteArrayView b, qsizetype at, QByteArrayView what) {
  return b.size() >= at + what.size() && b.sliced(at, what.size()) == what;
}

// The frame header of a JPEG: markers are walked by their lengths up to the first SOFn.
std::optional<PixelSize> jpegSize(QByteArrayView b) {
  // Starts after the two-byte start-of-image marker that the caller has matched.
  qsizetype at = 2;
  // Nine bytes reach the end of a frame header's width: marker 2, length 2, precision 1, height 2,
  // width 2.
  while (at + 9 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) {
      return std::nullopt;
    }
    const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {
      ++at; // fill byte
      continue;
    }
    // C4, C8 and CC lie within the SOF range but do not start a frame, so they are skipped like
    // other segments.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      // JPEG stores the height before the width.
      return PixelSize{be16(b, at + 7), be16(b, at + 5)};
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2; // markers without a length
      continue;
    }
    // The length counts its own two bytes but not the marker's: a length of 16 at offset 2 leads
    // to offset 20. The step is at least 2, so the walk ends even on a zero length.
    at += 2 + be16(b, at + 2);
  }
  return std::nullopt;
}

// The first chunk's name stands at 12 and its data at 20. The extended and lossless forms store
// each side minus one, so 639 means 640; the lossy form stores the side itself in 14 bits, with
// scaling bits above them that are masked off.
std::optional<PixelSize> webpSize(QByteArrayView b) {
  if (startsWith(b, 12, "VP8X") && b.size() >= 30) {
    return PixelSize{le24(b, 24) + 1, le24(b, 27) + 1};
  }
  if (startsWith(b, 12, "VP8L") && b.size() >= 25) {
    const uint32_t bits = le32(b, 21);
    return PixelSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (startsWith(b, 12, "VP8 ") && b.size() >= 30) {
    return PixelSize{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  }
  return std::nullopt;
}

} // namespace

std::optional<PixelSize> declaredPixelSize(QByteArrayView b) {
  if (startsWith(b, 0, "\x89PNG\r\n\x1a\n") && startsWith(b, 12, "IHDR") && b.size() >= 24) {
    return PixelSize{be32(b, 16), be32(b, 20)};
  }
  if ((startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a")) && b.size() >= 10) {
    return PixelSize{le16(b, 6), le16(b, 8)};
  }
  if (startsWith(b, 0, "BM") && b.size() >= 26) {
    // The height is negative for pictures stored top row first.
    return PixelSize{std::abs(static_cast<int64_t>(static_cast<int32_t>(le32(b, 18)))),
                     std::abs(static_cast<int64_t>(static_cast<int32_t>(le32(b, 22))))};
  }
  if (startsWith(b, 0, "\xFF\xD8")) {
    return jpegSize(b);
  }
  if (startsWith(b, 0, "RIFF") && startsWith(b, 8, "WEBP")) {
    return webpSize(b);
  }
  return std::nullopt;
}

} // namespace tessaro
