// Replays the ZIP round-trip fuzz target's seed corpus: archives written and read back.
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

TEST(ZipRoundTripFuzz, ReplaysTheSeedCorpus) {
  EXPECT_GT(tessaro::test::replayCorpus(QStringLiteral(TESSARO_FUZZ_CORPUS "/zip_writer")), 0);
}
