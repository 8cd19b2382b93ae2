// The document readers the command line compares with: Word, PDF and plain text.
#pragma once

#include "core/run.h"

namespace tessaro::cli {

SideReaders cliReaders();

} // namespace tessaro::cli
