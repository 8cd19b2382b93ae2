// The files and document readers of the command line: Word, PDF and plain text.
#pragma once

#include "core/output_file.h"
#include "core/run.h"

#include <array>
#include <functional>
#include <optional>

namespace tessaro::cli {

// The standard readers, with UTF-8 .txt files as sides and a named refusal when the PDF helper is
// not beside the program; with `ocrLangs`, the text of scanned PDFs recognised in those languages.
SideReaders cliReaders(const std::optional<QString> &ocrLangs = std::nullopt);

// Two files read as the left and right sides, at the same time, and compared: Word sides in their
// revision view (`modes`, which go with the files), the newer file on the right with `byDate`.
// Reading keeps the readers' own messages, which name the file; when both files fail, the right
// one's is told, as in the window.
struct CompareRequest {
  QString left, right;
  std::array<RevisionMode, 2> modes;
  bool byDate = false;
  std::function<void(const QString &)> onStep = {}; // a long step begins: its text
  std::function<void(const QString &)> onNote = {}; // the user should know: they were swapped
  // The languages to recognise the text of scanned PDFs in; without, scans are refused.
  std::optional<QString> ocrLangs = {};
};
struct ComparedFiles {
  std::array<Side, 2> sides;
  ComparisonResult result;
};
ComparedFiles compareFiles(const CompareRequest &request);

// The result file of a command that compares `left` and `right`, checked before any work is done
// so that a name that would replace an input, a device or a folder is refused at once.
OutputTarget outputFor(const QString &out, const QString &left, const QString &right);

// One line on stderr, for the person or script reading it: a step or a note.
void printMessage(const QString &text);

// Whether stderr is a terminal, where someone watches the progress of a long step.
bool stderrWatched();

} // namespace tessaro::cli
