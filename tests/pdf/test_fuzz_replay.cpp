// Replays the signature reader fuzz target's seed corpus: a signed and an unsigned file.
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

TEST(PdfSignaturesFuzz, ReplaysTheSeedCorpus) {
  EXPECT_GT(tessaro::test::replayCorpus(QStringLiteral(TESSARO_FUZZ_CORPUS "/pdf_signatures")), 0);
}
