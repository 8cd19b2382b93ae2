// How a finished comparison is reported by tessaro-cli: one JSON object for scripts, or lines
// that a person reads in a terminal.
#pragma once

#include "cli/json_writer.h"
#include "core/run.h"

#include <array>

namespace tessaro::cli {

void writeJson(const std::array<Side, 2> &sides, const ComparisonResult &r,
               const SideReaders &readers);
// One hunk as the JSON report gives it.
void writeHunk(JsonWriter &out, const std::array<Side, 2> &sides, const Hunk &h);
void writeHuman(const std::array<Side, 2> &sides, const ComparisonResult &r);

} // namespace tessaro::cli
