#include "cli/readers.h"

namespace tessaro::cli {

SideReaders cliReaders() {
  SideReaders readers;
  readers.acceptText = true;
  return readers;
}

} // namespace tessaro::cli
