// The diagnostic log: Qt's messages, ours included, appended to a small file in the user's cache
// folder instead of the terminal, where a person expects only the program's own Italian messages.
#pragma once

#include <QString>

namespace tessaro {

// Bytes a log grows to before it starts again (the previous one is kept beside it, as ".old").
inline constexpr qint64 LOG_MAX_BYTES = 1 << 20;

// "<cache>/cloud.brevimo.tessaro/<program>.log".
QString diagnosticLogPath(const QString &program);

// From now on every message goes to the file at `path`, and also to the error output when
// `alsoToTerminal`. The file (and its folder) is opened at the first message, so a run with
// nothing to say costs nothing. A file that cannot be written loses the messages, never the
// program. Fatal messages always reach the error output.
void startDiagnosticLog(const QString &path, bool alsoToTerminal);

} // namespace tessaro
