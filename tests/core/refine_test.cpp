#include "core/refine.h"
#include "core/refine_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tessaro {
namespace {

int32_t lcsLength(const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
  std::vector<std::vector<int32_t>> t(a.size() + 1, std::vector<int32_t>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    }
  }
  return t[0][0];
}

// Runs in order on both sides, never touching, over equal keys only; their pairs.
int32_t checkedPairs(const std::vector<MatchRun> &runs, std::span<const int32_t> a,
                     std::span<const int32_t> b) {
  int32_t pairs = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    const MatchRun &run = runs[r];
    EXPECT_GT(run.len, 0);
    if (r > 0) {
      EXPECT_GE(run.i, runs[r - 1].i + runs[r - 1].len);
      EXPECT_GE(run.j, runs[r - 1].j + runs[r - 1].len);
    }
    for (int32_t k = 0; k < run.len; ++k) {
      EXPECT_LT(run.i + k, static_cast<int32_t>(a.size()));
      EXPECT_LT(run.j + k, static_cast<int32_t>(b.size()));
      EXPECT_EQ(a[static_cast<size_t>(run.i + k)], b[static_cast<size_t>(run.j + k)]);
    }
    pairs += run.len;
  }
  return pairs;
}

// Against the longest common subsequence on random short texts of few words: within the bound
// the diff keeps as many words as the table does; past it, it says so and what it keeps is
// still in order.
TEST(WordDiff, KeepsTheLongestCommonPartWithinItsBound) {
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::vector<int32_t> a(rng() % 40), b(rng() % 40);
    const auto words = static_cast<int32_t>(1 + rng() % 5);
    for (auto &k : a) {
      k = static_cast<int32_t>(rng()) % words;
    }
    for (auto &k : b) {
      k = static_cast<int32_t>(rng()) % words;
    }
    const auto maxEdits = static_cast<int32_t>(rng() % 50);
    const WordDiff d = wordDiff(a, b, maxEdits);
    const int32_t pairs = checkedPairs(d.runs, a, b);
    const int32_t lcs = lcsLength(a, b);
    const int32_t edits = static_cast<int32_t>(a.size() + b.size()) - 2 * lcs;
    ASSERT_EQ(d.complete, edits <= maxEdits) << round;
    if (d.complete) {
      ASSERT_EQ(pairs, lcs) << round;
    }
  }
}

TEST(WordDiff, StopsAtTheBound) {
  // b is a with ten words put in front: ten insertions.
  std::vector<int32_t> a(100);
  for (int32_t i = 0; i < 100; ++i) {
    a[static_cast<size_t>(i)] = i;
  }
  std::vector<int32_t> b(10, 500);
  b.insert(b.end(), a.begin(), a.end());
  const WordDiff within = wordDiff(a, b, 10);
  EXPECT_TRUE(within.complete);
  EXPECT_EQ(within.runs, (std::vector<MatchRun>{{0, 10, 100}}));
  const WordDiff past = wordDiff(a, b, 9);
  EXPECT_FALSE(past.complete);
  EXPECT_TRUE(past.runs.empty());
}

// A stretch the matching left whole, between a matched start and end: looked at again inside
// only when it is long enough on both sides and its sides share most of their words.
TEST(RefineMatches, MatchesInsideLongStretchesWhoseSidesAgree) {
  struct Case {
    int32_t words;   // of the stretch, on the left
    int32_t changed; // of them, replaced on the right by words of its own
    bool refined;
  };
  const Case cases[] = {
      {379, 3, true},   // a clause with three changed words
      {REFINE_MIN_WORDS, 16, true},
      {REFINE_MIN_WORDS - 1, 1, false}, // too short
      {100, 41, false},                 // below three words in five in common
      {100, 40, true},
      {20'000, 20, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<int32_t> a{0}, b{0};
    std::mt19937 rng(static_cast<unsigned>(c.words));
    for (int32_t i = 0; i < c.words; ++i) {
      a.push_back(1 + static_cast<int32_t>(rng() % 20));
    }
    b.insert(b.end(), a.begin() + 1, a.end());
    for (int32_t k = 0; k < c.changed; ++k) {
      b[static_cast<size_t>(1 + k * c.words / c.changed)] = 1000 + k;
    }
    a.push_back(999);
    b.push_back(999);
    const auto n = static_cast<int32_t>(a.size());
    TokenMatches m{{{0, 0, 1}, {n - 1, n - 1, 1}}, 2};
    refineMatches(m, a, b);
    EXPECT_EQ(m.pairs, c.refined ? n - c.changed : 2);
    EXPECT_EQ(checkedPairs(m.runs, a, b), m.pairs);
  }
}

} // namespace
} // namespace tessaro
