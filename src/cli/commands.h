// The sub-commands of tessaro-cli and the exit codes they share.
#pragma once

#include "core/records.h"

#include <QStringList>

namespace tessaro::cli {

inline constexpr int EXIT_SAME = 0;
inline constexpr int EXIT_DIFFERENT = 1;
inline constexpr int EXIT_USER_ERROR = 2;
inline constexpr int EXIT_INTERNAL = 3;

// The file at `path` as the comparison run takes it; a UserError when there is none.
FileRef fileRef(const QString &path);

int compareCommand(const QStringList &args);
int dumpCommand(const QStringList &args);
int renderCommand(const QStringList &args);
int exportDocxCommand(const QStringList &args);
int exportPdfCommand(const QStringList &args);

} // namespace tessaro::cli
