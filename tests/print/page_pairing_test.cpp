// Pages paired by the text they share, and tall pages cut between their lines.
#include "print/page_pairing.h"
#include "print/print_fit.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Checks three pure layout calculations on small hand-made inputs, without reading or drawing a
// document. sharedText turns equal token ranges into counts per pair of pages, the kind of input
// pairPages uses to decide which pages face each other; pageBands separately splits a tall page
// into printable strips. Page and token numbers start at 0, and `none` marks the empty slot of a
// pair.
constexpr std::nullopt_t none = std::nullopt;

TEST(PairPages, FacingPagesShareTheirTextAndAPageWithoutCounterpartFacesAnEmptySlot) {
  struct Case {
    const char *what;
    int pagesA, pagesB;
    std::vector<SharedText> shared;
    std::vector<PagePair> expected;
  };
  // Shared entries read page of A, page of B, token count. In the drifting case 0-0, 1-1 and 2-3
  // share 60 + 45 + 70 = 175 tokens, more than the 165 reached with 1-2, so page 2 of B stands
  // alone. In the moved case 1-2 and 2-1 cross; keeping 1-2 gives 140 with 0-0, against 90 with
  // 2-1.
  const std::vector<Case> cases = {
      {"same pages", 2, 2, {{0, 0, 50}, {1, 1, 50}}, {{0, 0}, {1, 1}}},
      {"two pages inserted after the first",
       3,
       5,
       {{0, 0, 80}, {1, 3, 80}, {2, 4, 80}},
       {{0, 0}, {none, 1}, {none, 2}, {1, 3}, {2, 4}}},
      {"a page removed", 3, 2, {{0, 0, 80}, {2, 1, 80}}, {{0, 0}, {1, none}, {2, 1}}},
      {"text that drifts: each page faces the one it shares most with, in order",
       3,
       4,
       {{0, 0, 60}, {0, 1, 20}, {1, 1, 45}, {1, 2, 35}, {2, 2, 10}, {2, 3, 70}},
       {{0, 0}, {1, 1}, {none, 2}, {2, 3}}},
      {"a moved page does not reorder the sheets",
       3,
       3,
       {{0, 0, 50}, {1, 2, 90}, {2, 1, 40}, {1, 1, 5}, {2, 2, 5}},
       {{0, 0}, {none, 1}, {1, 2}, {2, none}}},
      {"a rewritten page between shared ones faces its replacement",
       3,
       3,
       {{0, 0, 50}, {2, 2, 50}},
       {{0, 0}, {1, 1}, {2, 2}}},
      {"nothing shared: pages in order, the longer side's surplus alone",
       1,
       3,
       {},
       {{0, 0}, {none, 1}, {none, 2}}},
      {"out of range counts are ignored", 1, 1, {{5, 0, 9}, {0, -1, 9}}, {{0, 0}}},
      {"an empty side", 0, 2, {}, {{none, 0}, {none, 1}}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pairPages(c.pagesA, c.pagesB, c.shared), c.expected) << c.what;
  }
}

TEST(SharedText, CountsEqualTokensByThePagesTheyStandOn) {
  ComparisonResult result;
  // Tokens 0-5 equal, then a change, then tokens 8-9 of the original equal 10-11 of the new.
  result.segs = {{true, 0, 6, 0, 6}, {false, 6, 8, 6, 10}, {true, 8, 10, 10, 12}};
  const auto pageOf = [](int side, int token) -> std::optional<int> {
    if (side == 1 && token == 11) {
      return std::nullopt; // not drawn
    }
    // Integer division puts four tokens on a page of the original and three on a page of the new
    // version, so page borders fall at different tokens.
    return token / (side == 0 ? 4 : 3);
  };
  const std::vector<SharedText> shared = sharedText(result, pageOf);
  const auto tokens = [&](int a, int b) {
    for (const SharedText &s : shared) {
      if (s.a == a && s.b == b) {
        return s.tokens;
      }
    }
    return 0;
  };
  // Tokens 0-2 are on page 0 of both sides, token 3 is already on page 1 of the new version, and
  // 4-5 are on page 1 of both.
  EXPECT_EQ(tokens(0, 0), 3);
  EXPECT_EQ(tokens(0, 1), 1);
  EXPECT_EQ(tokens(1, 1), 2);
  EXPECT_EQ(tokens(2, 3), 1); // token 8 -> 10; 9 -> 11 is not drawn
  // The size check rules out extra entries, such as one for the changed tokens.
  EXPECT_EQ(shared.size(), 4u);
}

TEST(PageBands, ATallPageIsCutInTheWhiteSpaceBetweenLines) {
  struct Case {
    const char *what;
    double pageH, firstH, nextH;
    std::vector<PageBand> lines;
    std::vector<PageBand> expected;
  };
  // The first band may be firstH tall, later ones nextH. With a limit of 160, the overlapping
  // columns leave a gap from 145 to 150, cut at its middle, 147.5. In the case after it the gap
  // from 20 to 30 lies above half the limit, so the cut falls at 160, through a line.
  const std::vector<Case> cases = {
      {"fits", 100, 100, 100, {{10, 20}}, {{0, 100}}},
      {"cut below the last line that fits",
       300,
       160,
       200,
       {{10, 40}, {50, 80}, {100, 150}, {170, 200}},
       {{0, 151}, {151, 300}}},
      {"cut between lines that overlap in two columns",
       300,
       160,
       200,
       {{100, 130}, {120, 145}, {150, 170}, {165, 190}},
       {{0, 147.5}, {147.5, 300}}},
      {"no gap in the lower half: cut at the limit",
       300,
       160,
       200,
       {{10, 20}, {30, 290}},
       {{0, 160}, {160, 300}}},
      {"three bands", 500, 200, 200, {}, {{0, 200}, {200, 400}, {400, 500}}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pageBands(c.pageH, c.firstH, c.nextH, c.lines), c.expected) << c.what;
  }
}

} // namespace
} // namespace tessaro
