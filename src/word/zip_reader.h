// Reads a ZIP archive held wholly in memory: one disk, a classic end record, entries stored or
// DEFLATE-compressed, UTF-8 names. Every read is bounds-checked; inflation is capped per entry
// and per archive, so a zip bomb fails as a damaged file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

struct ZipEntry {
  uint16_t method = 0; // 0 stored, 8 DEFLATE
  uint32_t csize = 0;
  uint32_t off = 0;   // local header offset
  uint32_t crc = 0;   // as recorded; reads check it
  uint32_t usize = 0; // as recorded, never verified
};

// An entry exactly as stored; `data` is a view into the archive's bytes.
struct ZipRawEntry : ZipEntry {
  QByteArrayView data;
};

struct ZipArchive {
  QByteArray file; // shared with the caller, not copied
  QHash<QString, ZipEntry> entries;
  std::vector<QString> names; // central-directory order, each once
  // Bytes inflated so far by all reads of this archive, against ZIP_MAX_TOTAL_INFLATED.
  std::shared_ptr<std::atomic<int64_t>> inflated = std::make_shared<std::atomic<int64_t>>(0);
};

// Opens the archive. No end record: UserError "The file is not a valid Word document (.docx).";
// a directory or record past the end of the bytes, or a ZIP64 archive: DamagedFile.
ZipArchive openZip(const QByteArray &file);

const std::vector<QString> &names(const ZipArchive &zip);

// The entry decompressed; nothing when the archive has no entry of exactly that name. A corrupt
// or cut stream, a foreign method, a header past the end or a checksum that does not match
// throws DamagedEntry (that entry alone is lost); inflation past the limits throws DamagedFile.
std::optional<QByteArray> bytes(const ZipArchive &zip, const QString &name);
// The same decoded as UTF-8 without a leading byte-order mark, invalid sequences as U+FFFD.
std::optional<QString> text(const ZipArchive &zip, const QString &name);

// The entry as stored, for copying it unchanged. `name` must be one of `names`, otherwise throws
// std::runtime_error; a local header past the end of the bytes throws DamagedFile.
ZipRawEntry raw(const ZipArchive &zip, const QString &name);

} // namespace tessaro
