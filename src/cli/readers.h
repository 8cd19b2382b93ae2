// The files and document readers of the command line: Word, PDF and plain text.
#pragma once

#include "core/run.h"

#include <array>

namespace tessaro::cli {

// The standard readers, with UTF-8 .txt files as sides and a named refusal when the PDF helper is
// not beside the program.
SideReaders cliReaders();

// Two files read as the left and right sides, in the given order, Word sides in their revision
// view (`modes`), and compared. Reading keeps the readers' own messages, which name the file.
struct ComparedFiles {
  std::array<Side, 2> sides;
  ComparisonResult result;
};
ComparedFiles compareFiles(const QString &left, const QString &right,
                           const std::array<QString, 2> &modes);

} // namespace tessaro::cli
