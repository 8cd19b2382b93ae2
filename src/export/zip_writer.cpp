/*
 * Builds a ZIP archive in two buffers side by side: each entry's local header, name and data go
 * into one, its central directory record into the other, which is appended at the end. New text
 * passes through packText, while a raw entry brings its own method, CRC and sizes. Sizes and
 * offsets go through field32, so an archive too big for the classic format throws instead of
 * wrapping around.
 */
#include "export/zip_writer.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace tessaro {
namespace {

constexpr uint16_t VERSION = 20;
constexpr uint16_t FLAG_UTF8 = 0x0800;
constexpr int64_t MAX_U32 = std::numeric_limits<uint32_t>::max();

void put16(QByteArray &out, uint32_t v) {
  // ZIP fields are little-endian: 0x0800 is written as 00 08.
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 32-bit field of the classic format; past it the archive would need ZIP64.
uint32_t field32(int64_t v) {
  if (v < 0 || v > MAX_U32) {
    throw std::runtime_error("ZIP archive too large without ZIP64");
  }
  return static_cast<uint32_t>(v);
}

QByteArray deflateRaw(const QByteArray &in) {
  z_stream z{};
  // Negative window bits ask zlib for a bare DEFLATE stream without its own header and checksum,
  // as ZIP stores it.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // Ends the stream on every way out, the throw below included.
  struct End {
    z_stream *z;
    ~End() { deflateEnd(z); }
  } end{&z};
  QByteArray out;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
  qsizetype inLeft = in.size();
  constexpr qsizetype CHUNK = 1 << 16;
  constexpr qsizetype IN_STEP = 1 << 30; // avail_in is 32 bits
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && inLeft > 0) {
      // An input of 3 GiB is handed over in three steps of 1 GiB.
      z.avail_in = static_cast<uInt>(std::min(inLeft, IN_STEP));
      inLeft -= z.avail_in;
    }
    const qsizetype have = out.size();
    out.resize(have + CHUNK);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + have);
    z.avail_out = CHUNK;
    // `inLeft` counts bytes not yet handed to zlib, so at zero the last step is in and the stream
    // may be finished. Empty input gets Z_FINISH at once.
    rc = deflate(&z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    out.resize(have + CHUNK - z.avail_out);
    // Z_BUF_ERROR only means that this call could make no progress; the next round offers a fresh
    // chunk of output.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      throw std::runtime_error("DEFLATE compression failed");
    }
  }
  return out;
}

} // namespace

uint32_t crc32(QByteArrayView bytes) {
  // Starting from all ones and inverting at the end gives 0 for empty input.
  uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c = CRC_TABLE[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

PackedText packText(const QByteArray &utf8) {
  PackedText p;
  p.data = deflateRaw(utf8);
  p.entry.method = 8;
  // The CRC covers the uncompressed bytes, not `p.data`.
  p.entry.crc = crc32(utf8);
  p.entry.usize = field32(utf8.size());
  p.entry.csize = field32(p.data.size());
  p.entry.data = p.data;
  return p;
}

DosDateTime dosDateTime(const QDateTime &local) {
  const QDate d = local.date();
  const QTime t = local.time();
  if (d.year() < 1980) {
    return {0, (1 << 5) | 1}; // 1 January 1980, the format's first day
  }
  // Seconds are stored in steps of two. 14:30:07 gives 28672 + 960 + 3 = 29635, and 15 March 2024
  // gives 22528 + 96 + 15 = 22639.
  return {static_cast<uint16_t>(t.hour() * 2048 + t.minute() * 32 + t.second() / 2),
          static_cast<uint16_t>((d.year() - 1980) * 512 + d.month() * 32 + d.day())};
}

QByteArray writeZip(const std::vector<ZipOutEntry> &entries, const QDateTime &when) {
  if (entries.size() > 0xFFFF) {
    throw std::runtime_error("too many ZIP entries without ZIP64");
  }
  const DosDateTime stamp = dosDateTime(when.toLocalTime());
  QByteArray local;
  QByteArray central;
  for (const ZipOutEntry &e : entries) {
    uint16_t method = 0;
    uint32_t crc = 0, usize = 0;
    // Declared outside the branch because `data` refers to it until the entry has been appended.
    QByteArray packed;
    QByteArrayView data;
    if (e.raw) {
      if (e.raw->data.size() != e.raw->csize) {
        throw std::runtime_error("copied ZIP entry is cut short");
      }
      method = e.raw->method;
      crc = e.raw->crc;
      usize = e.raw->usize;
      data = e.raw->data;
    } else {
      // An entry with neither `raw` nor `text` is written as empty text.
      PackedText p = packText(e.text.value_or(QString()).toUtf8());
      method = p.entry.method;
      crc = p.entry.crc;
      usize = p.entry.usize;
      packed = std::move(p.data);
      data = packed;
    }
    const QByteArray name = e.name.toUtf8();
    if (name.size() > 0xFFFF) {
      throw std::runtime_error("ZIP entry name too long");
    }
    const uint32_t csize = field32(data.size());
    // Read before this entry's header is appended, so it is where that header starts.
    const uint32_t offset = field32(local.size());

    put32(local, 0x04034B50);
    put16(local, VERSION);
    put16(local, FLAG_UTF8);
    put16(local, method);
    put16(local, stamp.time);
    put16(local, stamp.date);
    put32(local, crc);
    put32(local, csize);
    put32(local, usize);
    put16(local, static_cast<uint32_t>(name.size()));
    put16(local, 0);
    local.append(name);
    local.append(data);

    put32(central, 0x02014B50);
    put16(central, VERSION);
    put16(central, VERSION);
    put16(central, FLAG_UTF8);
    put16(central, method);
    put16(central, stamp.time);
    put16(central, stamp.date);
    put32(central, crc);
    put32(central, csize);
    put32(central, usize);
    put16(central, static_cast<uint32_t>(name.size()));
    put16(central, 0); // extra field
    put16(central, 0); // comment
    put16(central, 0); // disk number start
    put16(central, 0); // internal attributes
    put32(central, 0); // external attributes
    put32(central, offset);
    central.append(name);
  }
  // Must be read before `local` is moved from; the directory begins right after the last entry's
  // data.
  const uint32_t centralOffset = field32(local.size());
  QByteArray out = std::move(local);
  out.append(central);
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, field32(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

} // namespace tessaro
