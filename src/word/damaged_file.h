// The failure of reading a package that is damaged or hostile: broken ZIP structures, corrupt
// compressed data, parts that are not well-formed XML or break the reader's limits. The package
// reader turns it into the user's damaged-file message and logs the detail.
#pragma once

#include <stdexcept>

namespace tessaro {

struct DamagedFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One entry of an archive whose data is damaged (a checksum that does not match, a compressed
// stream that is corrupt or cut short, a compression method not read, data past the end of the
// file): the other entries may still be read.
struct DamagedEntry : DamagedFile {
  using DamagedFile::DamagedFile;
};

} // namespace tessaro
