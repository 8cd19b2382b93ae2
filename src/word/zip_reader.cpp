#include "word/zip_reader.h"

#include "core/limits.h"
#include "core/records.h"
#include "core/strings.h"
#include "word/damaged_file.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace tessaro {
namespace {

constexpr uint32_t EOCD_SIG = 0x06054b50;
constexpr uint32_t CENTRAL_SIG = 0x02014b50;
constexpr qsizetype EOCD_SIZE = 22;
constexpr qsizetype EOCD_WINDOW = EOCD_SIZE + 65'535;
constexpr qsizetype CENTRAL_SIZE = 46;
constexpr qsizetype LOCAL_SIZE = 30;
// DEFLATE cannot expand more than about 1032:1, which bounds a useful reservation.
constexpr int64_t DEFLATE_MAX_RATIO = 1032;

[[noreturn]] void damaged(const char *what) {
  throw DamagedFile(std::string("damaged ZIP archive: ") + what);
}

[[noreturn]] void damagedEntry(const QString &name, const char *what) {
  throw DamagedEntry("damaged ZIP entry " + name.toStdString() + ": " + what);
}

// Little-endian reads; the caller has checked that the bytes exist.
uint16_t u16(const QByteArray &b, qsizetype at) {
  const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const QByteArray &b, qsizetype at) {
  const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whether `count` bytes from `at` lie within the file (no overflow: both are non-negative and at
// most 2^33 here).
bool within(const QByteArray &b, int64_t at, int64_t count) {
  return at >= 0 && count >= 0 && at <= b.size() && count <= b.size() - at;
}

const ZipEntry *find(const ZipArchive &zip, const QString &name) {
  const auto it = zip.entries.constFind(name);
  return it == zip.entries.cend() ? nullptr : &*it;
}

// The stored bytes of an entry: from after its local header for `csize` bytes, cut at the end of
// the file.
QByteArrayView storedData(const ZipArchive &zip, const QString &name, const ZipEntry &e) {
  const QByteArray &f = zip.file;
  if (!within(f, e.off, LOCAL_SIZE)) {
    damagedEntry(name, "local header past the end");
  }
  const int64_t start = int64_t(e.off) + LOCAL_SIZE + u16(f, e.off + 26) + u16(f, e.off + 28);
  if (start > f.size()) {
    damagedEntry(name, "entry data past the end");
  }
  const int64_t size = std::min<int64_t>(e.csize, f.size() - start);
  return QByteArrayView(f.constData() + start, size);
}

// Takes `n` bytes from the archive's inflation budget, or fails as a damaged file.
void spend(const ZipArchive &zip, int64_t n) {
  const int64_t total = zip.inflated->fetch_add(n) + n;
  if (total > limits::ZIP_MAX_TOTAL_INFLATED) {
    damaged("archive inflates past the limit");
  }
}

QByteArray inflateRaw(const ZipArchive &zip, const QString &name, QByteArrayView in,
                      uint32_t usize) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    throw std::runtime_error("inflateInit2 failed");
  }
  struct End {
    z_stream *z;
    ~End() { inflateEnd(z); }
  } end{&z};

  // The recorded size is only a hint, but an entry that inflates far past it is a bomb.
  const int64_t cap = std::min<int64_t>(limits::ZIP_MAX_ENTRY_INFLATED,
                                        int64_t(usize) + limits::ZIP_MAX_INFLATE_OVERRUN);
  const int64_t hint =
      std::min<int64_t>({usize, int64_t(in.size()) * DEFLATE_MAX_RATIO + 1024, cap});
  QByteArray out;
  out.reserve(static_cast<qsizetype>(hint));
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  qsizetype inLeft = in.size();
  constexpr int64_t CHUNK = 1 << 16;
  constexpr qsizetype IN_STEP = 1 << 30; // avail_in is 32 bits
  // Output grows in steps no larger than the room left under the cap, so memory never goes past
  // it however far the stream would inflate.
  while (true) {
    if (z.avail_in == 0 && inLeft > 0) {
      z.avail_in = static_cast<uInt>(std::min(inLeft, IN_STEP));
      inLeft -= z.avail_in;
    }
    const qsizetype have = out.size();
    const auto room = static_cast<qsizetype>(std::min<int64_t>(CHUNK, cap + 1 - have));
    out.resize(have + room);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + have);
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const qsizetype produced = room - z.avail_out;
    out.resize(have + produced);
    spend(zip, produced);
    if (out.size() > cap) {
      damaged("entry inflates past the limit");
    }
    if (rc == Z_STREAM_END) {
      return out;
    }
    // With output room, no progress on consumed input means the stream ends early; output may
    // still be pending after the last input byte, so only that is a truncation.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) {
      damagedEntry(name, "truncated DEFLATE stream");
    }
    if (rc != Z_OK) {
      damagedEntry(name, "corrupt DEFLATE stream");
    }
  }
}

// The entry's bytes, whose checksum is not yet checked.
QByteArray unchecked(const ZipArchive &zip, const QString &name, const ZipEntry &e) {
  const QByteArrayView data = storedData(zip, name, e);
  switch (e.method) {
  case 0:
    if (data.size() > limits::ZIP_MAX_ENTRY_INFLATED) {
      damaged("entry past the limit");
    }
    spend(zip, data.size());
    return data.toByteArray();
  case 8:
    return inflateRaw(zip, name, data, e.usize);
  default:
    damagedEntry(name, "unsupported compression method");
  }
}

} // namespace

ZipArchive openZip(const QByteArray &file) {
  ZipArchive zip;
  zip.file = file;
  const qsizetype len = file.size();

  qsizetype eocd = -1;
  for (qsizetype i = len - EOCD_SIZE; i >= std::max<qsizetype>(0, len - EOCD_WINDOW); --i) {
    if (u32(file, i) == EOCD_SIG) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) {
    throw UserError(tx(QStringLiteral("The file is not a valid Word document (.docx).")));
  }

  const int count = std::min<int>(u16(file, eocd + 10), limits::ZIP_MAX_ENTRIES);
  const uint32_t dir = u32(file, eocd + 16);
  if (dir == 0xFFFFFFFFu) {
    damaged("ZIP64 archives are not supported");
  }
  int64_t p = dir;
  for (int k = 0; k < count; ++k) {
    if (!within(file, p, 4)) {
      damaged("central directory past the end");
    }
    if (u32(file, p) != CENTRAL_SIG) {
      break; // a foreign record ends the walk with what was read
    }
    if (!within(file, p, CENTRAL_SIZE)) {
      damaged("central record past the end");
    }
    ZipEntry e;
    e.method = u16(file, p + 10);
    e.crc = u32(file, p + 16);
    e.csize = u32(file, p + 20);
    e.usize = u32(file, p + 24);
    const int n = u16(file, p + 28);
    const int x = u16(file, p + 30);
    const int c = u16(file, p + 32);
    e.off = u32(file, p + 42);
    if (!within(file, p + CENTRAL_SIZE, int64_t(n) + x + c)) {
      damaged("central record past the end");
    }
    const QString name = QString::fromUtf8(file.constData() + p + CENTRAL_SIZE, n);
    if (!zip.entries.contains(name)) {
      zip.names.push_back(name);
    }
    zip.entries.insert(name, e);
    p += CENTRAL_SIZE + n + x + c;
  }
  return zip;
}

const std::vector<QString> &names(const ZipArchive &zip) { return zip.names; }

std::optional<QByteArray> bytes(const ZipArchive &zip, const QString &name) {
  const ZipEntry *e = find(zip, name);
  if (!e) {
    return std::nullopt;
  }
  QByteArray out = unchecked(zip, name, *e);
  // The central directory's checksum holds even for entries written with a data descriptor.
  const auto *data = reinterpret_cast<const Bytef *>(out.constData());
  if (crc32_z(crc32_z(0, nullptr, 0), data, static_cast<size_t>(out.size())) != e->crc) {
    damagedEntry(name, "checksum mismatch");
  }
  return out;
}

std::optional<QString> text(const ZipArchive &zip, const QString &name) {
  const std::optional<QByteArray> b = bytes(zip, name);
  if (!b) {
    return std::nullopt;
  }
  const bool bom = b->startsWith("\xEF\xBB\xBF");
  return QString::fromUtf8(QByteArrayView(*b).sliced(bom ? 3 : 0));
}

ZipRawEntry raw(const ZipArchive &zip, const QString &name) {
  const ZipEntry *e = find(zip, name);
  if (!e) {
    throw std::runtime_error("no ZIP entry of that name");
  }
  ZipRawEntry r;
  static_cast<ZipEntry &>(r) = *e;
  r.data = storedData(zip, name, *e);
  return r;
}

} // namespace tessaro
