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

struct Arguments;

// The options every command that compares takes, with the ones of its own.
inline const QStringList MODE_OPTIONS{QStringLiteral("--left-mode"), QStringLiteral("--right-mode")};
// The revision view of each side from `--left-mode`/`--right-mode accept|reject`; accept unless
// given.
std::array<RevisionMode, 2> sideModes(const Arguments &a);

int compareCommand(const QStringList &args);
int dumpCommand(const QStringList &args);
int exportDocxCommand(const QStringList &args);
// The two that draw pages with Qt Gui, linked into tessaro-cli-pages alone (see program.h).
int renderCommand(const QStringList &args);
int exportPdfCommand(const QStringList &args);

} // namespace tessaro::cli
