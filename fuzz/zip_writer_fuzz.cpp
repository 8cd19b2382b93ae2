// Writes arbitrary entries with the ZIP writer and reads the archive back with the ZIP reader:
// every entry must come back under its name, in its place, with its bytes. A difference, a crash
// or an exception from reading our own archive is a finding.
#include "export/zip_writer.h"
#include "word/zip_reader.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using namespace tessaro;

[[noreturn]] void finding(const char *what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The input as entries: each a length byte for the name, the name, two length bytes and the
// content; an odd name length makes a stored copy of the content rather than a new text.
struct Input {
  std::vector<ZipOutEntry> entries;
  std::vector<QByteArray> contents; // the bytes each entry must read back as; also owns raw data
};

Input entriesOf(const uint8_t *data, size_t size) {
  Input in;
  QSet<QString> names;
  size_t at = 0;
  const auto take = [&](size_t n) {
    const size_t k = std::min(n, size - at);
    const QByteArray b(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(k));
    at += k;
    return b;
  };
  in.contents.reserve(size); // raw entries keep views into these
  while (at < size) {
    const size_t nameLen = data[at++];
    const QString name = QString::fromUtf8(take(nameLen));
    const QByteArray lengths = take(2);
    const size_t len = lengths.size() == 2 ? static_cast<uint8_t>(lengths[0]) |
                                                 (static_cast<uint8_t>(lengths[1]) << 8)
                                           : 0;
    const QByteArray content = take(len);
    if (names.contains(name)) {
      continue; // a repeated name reads as its last entry: not a round trip
    }
    names.insert(name);
    if (nameLen % 2 == 0) {
      const QString text = QString::fromUtf8(content);
      in.contents.push_back(text.toUtf8());
      in.entries.push_back({name, text, std::nullopt});
      continue;
    }
    in.contents.push_back(content);
    ZipRawEntry stored;
    stored.method = 0;
    stored.crc = crc32(content);
    stored.csize = stored.usize = static_cast<uint32_t>(content.size());
    stored.data = in.contents.back();
    in.entries.push_back({name, std::nullopt, stored});
  }
  return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const Input in = entriesOf(data, size);
  QByteArray archive;
  try {
    archive = writeZip(in.entries, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
  } catch (const std::exception &e) {
    finding(e.what()); // small archives are always writable
  }
  try {
    const ZipArchive zip = openZip(archive);
    if (names(zip).size() != in.entries.size()) {
      finding("entries lost or added");
    }
    for (size_t k = 0; k < in.entries.size(); ++k) {
      const QString &name = in.entries[k].name;
      if (names(zip)[k] != name) {
        finding("entry names changed or reordered");
      }
      if (bytes(zip, name) != in.contents[k]) {
        finding("entry content changed");
      }
      const ZipRawEntry raw = tessaro::raw(zip, name);
      if (raw.crc != crc32(in.contents[k]) || raw.usize != in.contents[k].size()) {
        finding("recorded CRC or size wrong");
      }
    }
  } catch (const std::exception &e) {
    finding(e.what());
  }
  return 0;
}
