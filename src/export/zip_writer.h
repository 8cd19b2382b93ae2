// Writes a ZIP package in memory: new entries compressed with DEFLATE, entries of an original
// archive copied with their stored bytes, method, CRC and sizes. No encryption, data descriptors,
// extra fields, comments or ZIP64 records.
#pragma once

#include "word/zip_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

inline const QString DOCX_MEDIA_TYPE =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

struct ZipOutEntry {
  QString name;
  std::optional<QString> text;    // new content, written as UTF-8 and compressed
  std::optional<ZipRawEntry> raw; // copied as it is; wins over `text`
};

namespace detail {
constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    t[n] = c;
  }
  return t;
}
} // namespace detail

// CRC-32 of ZIP (ISO-HDLC, reflected polynomial 0xEDB88320).
inline constexpr std::array<uint32_t, 256> CRC_TABLE = detail::makeCrcTable();
uint32_t crc32(QByteArrayView bytes);

// MS-DOS time and date fields of a local date and time (years before 1980 are written as 1980).
struct DosDateTime {
  uint16_t time = 0, date = 0;
};
DosDateTime dosDateTime(const QDateTime &local);

// New content compressed ahead of the write, for text already encoded as UTF-8: `entry` goes in
// as an entry's `raw` and refers to `data`, which must outlive the write.
struct PackedText {
  QByteArray data;
  ZipRawEntry entry;
};
PackedText packText(const QByteArray &utf8);

// The archive of the entries in the given order, all stamped with `when`. Throws
// std::runtime_error when the compressor fails or the archive would need ZIP64 (more than 65,535
// entries, or a size or offset past 32 bits). The bytes carry DOCX_MEDIA_TYPE when handed out.
QByteArray writeZip(const std::vector<ZipOutEntry> &entries,
                    const QDateTime &when = QDateTime::currentDateTime());

} // namespace tessaro
