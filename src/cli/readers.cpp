#include "cli/readers.h"

#include "readers/readers.h"

namespace tessaro::cli {

SideReaders cliReaders() {
  SideReaders readers = standardReaders();
  readers.acceptText = true;
  return readers;
}

} // namespace tessaro::cli
