// Writing a result file the user named: never over one of the files being compared, never over
// anything but an ordinary file, whole or not at all, and every failure told in Italian with the
// file's name and the reason.
#pragma once

#include "core/records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessaro {

// A result that could not be written, or must not be: its message names the file and the reason.
class OutputRefused : public UserError {
public:
  using UserError::UserError;
};

// Where a result goes, and how it is named in messages (the path as the user gave it, unless the
// caller names it otherwise, such as the file name alone in the window).
struct OutputTarget {
  QString path;
  QString shown; // empty: the path itself
  QStringList inputs; // the files being compared, which must never be replaced

  QString name() const;
};

// Throws OutputRefused naming the file when the target must not be written: it is one of the inputs
// (under any spelling, link or hard link), a folder, a device, a pipe or a socket, a link that
// leads nowhere, a file without write permission, or its folder is missing.
void checkOutputTarget(const OutputTarget &target);

// Checks the target, then writes `bytes` into a new temporary file in the same folder and renames
// it over the target, so that the old file stays whole until the new one is complete. A link is
// followed and its target replaced. On failure the temporary file is removed and OutputRefused says
// which file and why ("the disk is full").
void saveOutputFile(const OutputTarget &target, const QByteArray &bytes);

// The OutputRefused for a failed write of `target` with the system's error number `error`.
[[noreturn]] void throwWriteError(const OutputTarget &target, int error);

} // namespace tessaro
