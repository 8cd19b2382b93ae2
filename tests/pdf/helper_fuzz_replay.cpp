// Replays the PDF helper fuzz target's seed corpus and its findings: sound files, damaged ones
// and the inputs the fuzzer found that broke an invariant.
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

TEST(PdfHelperFuzz, ReplaysTheSeedCorpus) {
  EXPECT_GT(tessaro::test::replayCorpus(QStringLiteral(TESSARO_FUZZ_CORPUS "/pdf_helper")), 0);
}
