// Replays a fuzz target's seed corpus inside an ordinary test program, which links the target's
// entry point in.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace tessaro::test {

// Runs every file of `dir` through the fuzz entry point; returns how many there were.
int replayCorpus(const QString &dir);

} // namespace tessaro::test
