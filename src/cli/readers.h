// The files and document readers of the command line: Word, PDF and plain text.
#pragma once

#include "core/run.h"

namespace tessaro::cli {

// The standard readers, with UTF-8 .txt files as sides and a named refusal when the PDF helper is
// not beside the program.
SideReaders cliReaders();

} // namespace tessaro::cli
