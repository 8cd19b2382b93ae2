// The sub-commands of tessaro-cli and the exit codes they share.
#pragma once

#include "core/records.h"

#include <QStringList>

#include <array>

namespace tessaro::cli {

inline constexpr int EXIT_SAME = 0;
inline constexpr int EXIT_DIFFERENT = 1;
inline constexpr int EXIT_USER_ERROR = 2;
inline constexpr int EXIT_INTERNAL = 3;

// Reads `--left-mode`/`--right-mode accept|reject` at args[i] into `modes` (0 left, 1 right),
// moving i past its value; false when args[i] is another argument.
bool takeModeOption(const QStringList &args, qsizetype &i, std::array<QString, 2> &modes);
// The file at `path` as the readers take it; a UserError when there is no such file.
FileRef fileRef(const QString &path);

int compareCommand(const QStringList &args);
int dumpCommand(const QStringList &args);
int renderCommand(const QStringList &args);
int exportDocxCommand(const QStringList &args);
int exportPdfCommand(const QStringList &args);

} // namespace tessaro::cli
