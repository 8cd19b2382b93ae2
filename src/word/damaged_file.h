// The failure of reading a package that is damaged or hostile: broken ZIP structures, corrupt
// compressed data, parts that are not well-formed XML or break the reader's limits. The package
// reader turns it into the user's damaged-file message and logs the detail.
#pragma once

#include <stdexcept>

namespace tessaro {

struct DamagedFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace tessaro
