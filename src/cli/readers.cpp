#include "cli/readers.h"

#include "views/readers.h"

namespace tessaro::cli {

SideReaders cliReaders() {
  SideReaders readers = standardReaders();
  readers.acceptText = true;
  return readers;
}

} // namespace tessaro::cli
