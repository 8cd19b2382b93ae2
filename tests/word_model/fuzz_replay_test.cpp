// Replays the content model fuzz target's seed corpus: real documents' main parts.
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

TEST(DocxModelFuzz, ReplaysTheSeedCorpus) {
  EXPECT_GT(tessaro::test::replayCorpus(QStringLiteral(TESSARO_FUZZ_CORPUS "/docx_model")), 0);
}
