#include "core/compare.h"
#include "core/hunks.h"
#include "core/matcher.h"
#include "core/tokenizer.h"

#include "marked_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <random>
#include <set>

namespace tessaro {
namespace {

// Skipping empty parts matters for an empty text, whose split would give one empty word with no
// w[0] to read. Only the first letter of a word counts: "t q" gives 19 and 16.
std::vector<int32_t> numbers(const QString &words) {
  // single letters stand for key numbers, in order of the alphabet
  std::vector<int32_t> out;
  for (const QString &w : words.split(u' ', Qt::SkipEmptyParts)) {
    out.push_back(w[0].unicode() - u'a');
  }
  return out;
}

using Pairs = std::vector<std::pair<int, int>>;

// The runs one pair at a time.
Pairs pairsOf(const TokenMatches &m) {
  Pairs out;
  for (const MatchRun &run : m.runs) {
    for (int32_t k = 0; k < run.len; ++k) {
      out.emplace_back(run.i + k, run.j + k);
    }
  }
  return out;
}

Pairs match(const QString &a, const QString &b) {
  return pairsOf(matchTokens(numbers(a), numbers(b)));
}

ComparisonResult compareTexts(const QString &a, const QString &b) {
  return compare(tokenize(a), tokenize(b));
}

// In the second case x y x can meet y x y as (0,1)(1,2) or as (1,0)(2,1), two pairs either way.
// Stepping past the left token on a tie picks the second, so the expected value fixes the tie rule
// too.
TEST(MatchTokens, FollowsTheAnchorAndTableRules) {
  // common end, one anchor, unmatched 1x1 gaps
  EXPECT_EQ(match("t q b f", "a q r f"), (Pairs{{1, 1}, {3, 3}}));
  // no unique token on both sides: the table decides and the left side steps first
  EXPECT_EQ(match("x y x", "y x y"), (Pairs{{1, 0}, {2, 1}}));
  // swapped runs: the later run on the left stays matched
  EXPECT_EQ(match("a b", "b a"), (Pairs{{1, 0}}));
  EXPECT_EQ(match("a b c d", "c d a b"), (Pairs{{2, 0}, {3, 1}}));
  EXPECT_EQ(match("", "a b"), Pairs{});
  EXPECT_EQ(match("a b c", "a b c"), (Pairs{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(MatchTokens, LongStretchesWithoutUniqueTokensAreStillMatched) {
  // Repeated keys only, and different first and last tokens: no token is unique on both sides.
  std::vector<int32_t> left;
  for (int i = 0; i < 3000; ++i) {
    left.push_back(i % 2);
  }
  const auto right = [](int m) {
    std::vector<int32_t> v{2};
    for (int i = 0; i < m - 2; ++i) {
      v.push_back(1 - i % 2);
    }
    v.push_back(2);
    return v;
  };
  // Up to six million cells the table gives the longest common part; past it the repeated
  // keys anchor, and nearly as much is found.
  EXPECT_EQ(matchTokens(left, right(2000)).pairs, 1998);
  EXPECT_GE(matchTokens(left, right(2001)).pairs, 1990);
}

TEST(MatchTokens, FullyReversedTextKeepsOnlyTheLastAnchor) {
  std::vector<int32_t> a, b;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    a.push_back(i);
    b.push_back(n - 1 - i);
  }
  EXPECT_EQ(matchTokens(a, b).runs, (std::vector<MatchRun>{{n - 1, 0, 1}}));
}

TEST(MatchTokens, PairsAreStrictlyIncreasingAndRunsWholeOnRandomInput) {
  std::mt19937 rng(42);
  for (int round = 0; round < 200; ++round) {
    std::vector<int32_t> a(rng() % 60), b(rng() % 60);
    for (auto &x : a) {
      x = static_cast<int32_t>(rng() % 8);
    }
    for (auto &x : b) {
      x = static_cast<int32_t>(rng() % 8);
    }
    const TokenMatches m = matchTokens(a, b);
    const Pairs pairs = pairsOf(m);
    ASSERT_EQ(static_cast<int64_t>(pairs.size()), m.pairs);
    for (size_t k = 0; k < pairs.size(); ++k) {
      ASSERT_EQ(a[static_cast<size_t>(pairs[k].first)], b[static_cast<size_t>(pairs[k].second)]);
      if (k > 0) {
        ASSERT_LT(pairs[k - 1].first, pairs[k].first);
        ASSERT_LT(pairs[k - 1].second, pairs[k].second);
      }
    }
    for (size_t r = 0; r < m.runs.size(); ++r) {
      ASSERT_GT(m.runs[r].len, 0);
      if (r > 0) {
        const MatchRun &before = m.runs[r - 1];
        ASSERT_FALSE(before.i + before.len == m.runs[r].i && before.j + before.len == m.runs[r].j)
            << "a run that goes on is one run";
      }
    }
  }
}

struct HunkShape {
  const char *type;
  int a0, a1, b0, b1;
};

void expectHunks(const ComparisonResult &r, const std::vector<HunkShape> &want) {
  ASSERT_EQ(r.hunks.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Hunk &h = r.hunks[i];
    EXPECT_EQ(h.id, static_cast<int>(i));
    EXPECT_EQ(hunkTypeName(h.type), QString::fromLatin1(want[i].type)) << i;
    EXPECT_EQ((std::array{h.a0, h.a1, h.b0, h.b1}),
              (std::array{want[i].a0, want[i].a1, want[i].b0, want[i].b1}))
        << i;
  }
}

TEST(Compare, AbsorbsSmallIslandsIntoOneChange) {
  auto r = compareTexts("the quick brown fox", "a quick red fox");
  expectHunks(r, {{"mod", 0, 3, 0, 3}});
  // Two of four tokens match, quick and fox, although quick was absorbed into the change: sim
  // counts the matches found before islands are absorbed. Likewise 3 of 10 below.
  EXPECT_DOUBLE_EQ(r.sim, 0.5);

  r = compareTexts("x a b y c d e f g z", "x p q y r s t u v z");
  expectHunks(r, {{"mod", 1, 9, 1, 9}});
  EXPECT_DOUBLE_EQ(r.sim, 0.3);

  // two-token island with too little around it stays
  r = compareTexts("p1 p2 k1 k2 q1", "r1 r2 k1 k2 s1");
  expectHunks(r, {{"mod", 0, 2, 0, 2}, {"mod", 4, 5, 4, 5}});
  r = compareTexts("p1 p2 p3 k1 k2 q1", "r1 r2 r3 k1 k2 s1");
  // The island k1 k2 is the same, but eight changed tokens surround it instead of six, and now it
  // is absorbed.
  expectHunks(r, {{"mod", 0, 6, 0, 6}});

  // a swap of two words is one replacement
  r = compareTexts("a b", "b a");
  expectHunks(r, {{"mod", 0, 2, 0, 2}});
}

TEST(Compare, PairsMovedBlocksOfFiveTokensOrMore) {
  const auto r = compareTexts("one two three m1 m2 m3 m4 m5 k1 k2 k3 k4 k5 k6 end",
                              "one two three k1 k2 k3 k4 k5 k6 m1 m2 m3 m4 m5 end");
  expectHunks(r, {{"move", 3, 8, 3, 3}, {"move", 14, 14, 9, 14}});
  EXPECT_EQ(r.hunks[0].partner, 1);
  EXPECT_EQ(r.hunks[0].moveSide, 0);
  EXPECT_EQ(r.hunks[1].partner, 0);
  EXPECT_EQ(r.hunks[1].moveSide, 1);

  // four tokens are too few; an edited block is no move
  auto small = compareTexts("a b c d m1 m2 m3 m4 k1 k2 k3 k4 k5 z",
                            "a b c d k1 k2 k3 k4 k5 m1 m2 m3 m4 z");
  EXPECT_EQ(small.hunks.size(), 2u);
  EXPECT_EQ(small.hunks[0].type, HunkType::Del);
  EXPECT_EQ(small.hunks[1].type, HunkType::Add);
  auto edited = compareTexts("a b c m1 m2 m3 m4 m5 k1 k2 k3 k4 k5 k6 z",
                             "a b c k1 k2 k3 k4 k5 k6 m1 m2 m3 m4 , z");
  EXPECT_NE(edited.hunks[0].type, HunkType::Move);
}

// Words w0 .. w{n-1} with the given prefix, one text.
QString wordsOf(const char *prefix, int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) {
    out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
  }
  return out.join(u' ');
}

TEST(Compare, MovedAndEditedBlockIsAMoveWithInnerEdits) {
  // A block of 20 words moved after the k-block, with one word changed and one added inside.
  const QString block = wordsOf("m", 20);
  QString editedBlock = block;
  editedBlock.replace(QStringLiteral("m5 "), QStringLiteral("CHANGED "))
      .replace(QStringLiteral("m12 "), QStringLiteral("m12 ADDED "));
  const QString keep = wordsOf("k", 30);
  const auto r = compareTexts(QStringLiteral("start %1 %2 end").arg(block, keep),
                              QStringLiteral("start %1 %2 end").arg(keep, editedBlock));
  // removal half, its two inner edits, addition half
  expectHunks(r, {{"move", 1, 21, 1, 1},
                  {"mod", 6, 7, 36, 37},
                  {"add", 14, 14, 44, 45},
                  {"move", 51, 51, 31, 52}});
  EXPECT_EQ(r.hunks[0].partner, 3);
  EXPECT_EQ(r.hunks[3].partner, 0);
  EXPECT_EQ(r.hunks[3].moveSide, 1);
  EXPECT_EQ(r.hunks[1].inMove, 3);
  EXPECT_EQ(r.hunks[2].inMove, 3);
  EXPECT_FALSE(r.hunks[0].inMove);

  // Below a dozen tokens a side, or below four in five tokens in common, no move is made.
  const auto few = compareTexts(
      QStringLiteral("s %1 %2 e").arg(wordsOf("m", 10), keep),
      QStringLiteral("s %1 %2 X e").arg(keep, wordsOf("m", 10).replace(QStringLiteral("m3"), QStringLiteral("Y"))));
  for (const Hunk &h : few.hunks) {
    EXPECT_NE(h.type, HunkType::Move);
  }
  const auto far = compareTexts(
      QStringLiteral("s %1 %2 e").arg(wordsOf("m", 20), keep),
      QStringLiteral("s %1 %2 %3 e").arg(keep, wordsOf("m", 15), wordsOf("z", 6)));
  for (const Hunk &h : far.hunks) {
    EXPECT_NE(h.type, HunkType::Move);
  }
}

// A moved and edited paragraph whose old or new place is next to another change: that change
// and the block are one stretch of the matching, yet the block is the move and the change stays
// a change of its own, word for word.
TEST(Compare, MovedAndEditedBlockBesideAnotherChangeIsStillAMove) {
  const QString block = wordsOf("m", 20);
  const QString editedBlock = QString(block).replace(QStringLiteral("m7 "), QStringLiteral("CHANGED "));
  const QString keep = wordsOf("k", 30);
  struct Case {
    const char *what;
    QString left, right;
    size_t innerEdits;
  };
  const Case cases[] = {
      {"the new place after a changed word", QStringLiteral("s %1 %2 x e").arg(block, keep),
       QStringLiteral("s %1 y %2 e").arg(keep, editedBlock), 1},
      {"the new place before a changed word", QStringLiteral("s %1 %2 x e").arg(block, keep),
       QStringLiteral("s %1 %2 y e").arg(keep, editedBlock), 1},
      {"the old place after a changed word", QStringLiteral("s x %1 %2 e").arg(block, keep),
       QStringLiteral("s y %1 %2 e").arg(keep, editedBlock), 1},
      {"the block's last word changed too", QStringLiteral("s %1 %2 x e").arg(block, keep),
       QStringLiteral("s %1 y %2 e").arg(keep, QString(editedBlock).replace(QStringLiteral("m19"), QStringLiteral("LAST"))),
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = compareTexts(c.left, c.right);
    std::vector<const Hunk *> moves, inner, others;
    for (const Hunk &h : r.hunks) {
      (h.inMove ? inner : h.type == HunkType::Move ? moves : others).push_back(&h);
    }
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]->partner, moves[1]->id);
    EXPECT_EQ(moves[0]->a1 - moves[0]->a0, 20);
    EXPECT_EQ(moves[1]->b1 - moves[1]->b0, 20);
    EXPECT_EQ(inner.size(), c.innerEdits);
    for (const Hunk *h : inner) {
      EXPECT_EQ(h->inMove, moves[1]->id);
      EXPECT_LE(h->a1 - h->a0, 1);
      EXPECT_LE(h->b1 - h->b0, 1);
    }
    ASSERT_EQ(others.size(), 1u);
    const Hunk &change = *others[0];
    EXPECT_EQ(change.a1 - change.a0, 1);
    EXPECT_EQ(change.b1 - change.b0, 1);
  }
}

// Copies of one section, a few of its words changed here and there: each copy meets its own,
// so each changed word is one change, whatever the number of copies and the section's size.
TEST(Compare, RepeatedSectionsMatchCopyWithCopy) {
  struct Case {
    int copies, words, vocabulary, changes, copiesRight;
  };
  const Case cases[] = {
      {3, 1532, 1532, 2, 3},     // distinct words, three copies
      {2, 3000, 3000, 2, 2},     // past the table's size
      {4, 20000, 400, 5, 4},     // words repeated inside the section too
      {8, 100000, 100000, 8, 8}, // long
      {8, 100000, 3000, 3, 8},
      {4, 5000, 5000, 0, 3},     // a whole copy removed
  };
  for (const Case &c : cases) {
    std::mt19937 rng(static_cast<unsigned>(c.copies * 131 + c.words));
    std::vector<int32_t> section(static_cast<size_t>(c.words));
    for (int32_t &k : section) {
      k = static_cast<int32_t>(rng() % static_cast<unsigned>(c.vocabulary));
    }
    std::vector<int32_t> a, b;
    for (int n = 0; n < c.copies; ++n) {
      a.insert(a.end(), section.begin(), section.end());
    }
    for (int n = 0; n < c.copiesRight; ++n) {
      b.insert(b.end(), section.begin(), section.end());
    }
    std::set<int> at; // changed places, far apart
    while (static_cast<int>(at.size()) < c.changes) {
      const int p = static_cast<int>(rng() % b.size());
      const auto near = at.lower_bound(p - 10);
      if (near == at.end() || *near > p + 10) {
        at.insert(p);
      }
    }
    int32_t fresh = c.vocabulary;
    for (const int p : at) {
      b[static_cast<size_t>(p)] = fresh++;
    }
    const TokenMatches m = matchTokens(a, b);
    const std::vector<Hunk> hunks = hunksOf(absorbIslands(
        segments(m, static_cast<int>(a.size()), static_cast<int>(b.size()))));
    SCOPED_TRACE(testing::Message() << c.copies << " copies of " << c.words);
    if (c.copiesRight < c.copies) {
      ASSERT_EQ(hunks.size(), 1u);
      EXPECT_EQ(hunks[0].type, HunkType::Del);
      EXPECT_EQ(hunks[0].a1 - hunks[0].a0, c.words);
      continue;
    }
    ASSERT_EQ(static_cast<int>(hunks.size()), c.changes);
    auto p = at.begin();
    for (const Hunk &h : hunks) {
      EXPECT_EQ((std::array{h.a0, h.a1, h.b0, h.b1}), (std::array{*p, *p + 1, *p, *p + 1}));
      ++p;
    }
  }
}

// Long prose of common words: no word is unique and the text is not repeated either. Each
// replaced or inserted word is one change of one word, as a word diff gives them.
TEST(Compare, StretchesOfCommonWordsAreMatchedWordByWord) {
  struct Case {
    int words, vocabulary, replaced, inserted;
  };
  const Case cases[] = {
      {379, 20, 3, 0},       // a clause with three changed words
      {50'000, 30, 5, 0},    // past the table's size
      {100'000, 50, 0, 20},  // the sides drift apart word by word
      {400'000, 40, 30, 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.words << " words of " << c.vocabulary);
    std::mt19937 rng(static_cast<unsigned>(c.words + c.vocabulary));
    std::vector<int32_t> a(static_cast<size_t>(c.words));
    for (int32_t &k : a) {
      k = static_cast<int32_t>(rng() % static_cast<unsigned>(c.vocabulary));
    }
    std::set<int> at; // edited places, far apart
    while (static_cast<int>(at.size()) < c.replaced + c.inserted) {
      const int p = 1 + static_cast<int>(rng() % (a.size() - 2));
      const auto near = at.lower_bound(p - 10);
      if (near == at.end() || *near > p + 10) {
        at.insert(p);
      }
    }
    std::vector<int32_t> b;
    int32_t fresh = c.vocabulary;
    int k = 0;
    for (int i = 0; i < c.words; ++i) {
      const bool edited = at.count(i) > 0;
      const bool replaced = edited && k++ < c.replaced;
      if (edited) {
        b.push_back(fresh++);
      }
      if (!replaced) {
        b.push_back(a[static_cast<size_t>(i)]);
      }
    }
    const TokenMatches m = matchTokens(a, b);
    const std::vector<Hunk> hunks = hunksOf(absorbIslands(
        segments(m, static_cast<int>(a.size()), static_cast<int>(b.size()))));
    ASSERT_EQ(static_cast<int>(hunks.size()), c.replaced + c.inserted);
    for (const Hunk &h : hunks) {
      EXPECT_LE(h.a1 - h.a0, 1);
      EXPECT_EQ(h.b1 - h.b0, 1);
    }
  }
}

TEST(Compare, EmptyAndIdenticalSides) {
  auto r = compareTexts("", "");
  EXPECT_TRUE(r.segs.empty());
  EXPECT_TRUE(r.hunks.empty());
  EXPECT_EQ(r.sim, 1.0);

  r = compareTexts("uno due", "uno due");
  EXPECT_EQ(r.segs, (std::vector<Segment>{{true, 0, 2, 0, 2}}));
  EXPECT_TRUE(r.hunks.empty());
  EXPECT_EQ(r.sim, 1.0);

  r = compareTexts("", "nuovo testo");
  expectHunks(r, {{"add", 0, 0, 0, 2}});
  EXPECT_EQ(r.sim, 0.0);
  r = compareTexts("vecchio testo", "");
  expectHunks(r, {{"del", 0, 2, 0, 0}});

  // a change at the very first token keeps the equal rest apart
  r = compareTexts("a b c d", "x b c d");
  EXPECT_FALSE(r.segs.front().eq);
  expectHunks(r, {{"mod", 0, 1, 0, 1}});
}

TEST(Compare, SegmentsCoverBothSidesAndAlternate) {
  std::mt19937 rng(7);
  const QStringList words = {"a", "b", "c", "d", "e", "f", "g", ",", "."};
  for (int round = 0; round < 300; ++round) {
    QStringList l, rr;
    for (int i = static_cast<int>(rng() % 40); i > 0; --i) {
      l << words[static_cast<qsizetype>(rng() % words.size())];
    }
    for (int i = static_cast<int>(rng() % 40); i > 0; --i) {
      rr << words[static_cast<qsizetype>(rng() % words.size())];
    }
    const TokenList ta = tokenize(l.join(' '));
    const TokenList tb = tokenize(rr.join(' '));
    const ComparisonResult r = compare(ta, tb);
    // These hold where the previous segment ended. Each segment must start there and the last must
    // end at n, so there is no gap or overlap on either side.
    int a = 0, b = 0;
    for (size_t k = 0; k < r.segs.size(); ++k) {
      const Segment &s = r.segs[k];
      ASSERT_EQ(s.a0, a);
      ASSERT_EQ(s.b0, b);
      if (k > 0) {
        ASSERT_NE(s.eq, r.segs[k - 1].eq);
      }
      if (s.eq) {
        ASSERT_EQ(s.a1 - s.a0, s.b1 - s.b0);
      }
      a = s.a1;
      b = s.b1;
    }
    ASSERT_EQ(a, ta.n);
    ASSERT_EQ(b, tb.n);
    for (const Hunk &h : r.hunks) {
      ASSERT_TRUE(h.a0 < h.a1 || h.b0 < h.b1);
    }
  }
}

ComparisonResult compareMarked(const char *a, const char *b) {
  DocumentModel left = marked(QString::fromUtf8(a));
  DocumentModel right = marked(QString::fromUtf8(b));
  left.tk = tokenize(left.text, left.roles);
  right.tk = tokenize(right.text, right.roles);
  return compare(left, right);
}

struct RoleCompareCase {
  const char *why;
  const char *left, *right;
  std::vector<HunkShape> hunks;
};

TEST(Compare, PageNumbersAndAutomaticLabelsAreNoDifference) {
  // An item such as [3.] tre is three tokens: 3, the dot and the word. After the removal the third
  // label on the left pairs with the third on the right, so the removed run is tre and the label
  // 4., positions 8 to 11.
  const RoleCompareCase cases[] = {
      {"a Word footer's empty fields against a PDF footer's numbers", "Testo.\nPagina  di ",
       "Testo.\nPagina {3} di {12}", {}},
      {"page numbers on both sides", "fine {1 di 1}", "fine {300 di 300}", {}},
      {"a body number stays text", "Art. 3 {1}", "Art. 4 {1}", {{"mod", 2, 3, 2, 3}}},
      {"deleting a numbered item is one removal, not one change per later label",
       "[1.] uno\n[2.] due\n[3.] tre\n[4.] quattro\n[5.] cinque\n",
       "[1.] uno\n[2.] due\n[3.] quattro\n[4.] cinque\n", {{"del", 8, 11, 8, 8}}},
      {"renumbered labels alone", "[3.] testo [4.] altro", "[1.] testo [2.] altro", {}},
      {"a typed label against an automatic one is text", "3. testo", "[1.] testo",
       {{"mod", 0, 1, 0, 1}}},
      {"a typed label equal to the automatic one's text", "1. testo", "[1.] testo", {}},
      {"labels compare equal only to labels", "[1.] testo", "[1.] 1. testo", {{"add", 2, 2, 2, 4}}},
  };
  for (const RoleCompareCase &c : cases) {
    SCOPED_TRACE(c.why);
    expectHunks(compareMarked(c.left, c.right), c.hunks);
  }
}

TEST(Compare, DeletingANumberedItemRenumbersTextButNotAutomaticLabels) {
  const char *left = "1. la prima voce del nostro elenco 2. la seconda voce del nostro elenco "
                     "3. la terza voce del nostro elenco 4. la quarta voce del nostro elenco "
                     "5. la quinta voce del nostro elenco";
  const char *right = "1. la prima voce del nostro elenco 2. la seconda voce del nostro elenco "
                      "3. la quarta voce del nostro elenco 4. la quinta voce del nostro elenco";
  // typed labels: the later ones are changes of their own
  EXPECT_GE(compareTexts(left, right).hunks.size(), 2u);
  // automatic labels on both sides: the removal alone
  const auto automatic = [](const char *text) {
    return QString::fromUtf8(text).replace(QRegularExpression("(\\d\\.)"), "[\\1]").toUtf8();
  };
  // With eight tokens per item the third starts at 16 and terza is at 19; the removed run goes on
  // to the la of the fourth item, at 26. The temporary byte arrays live until the end of this
  // statement, which keeps the constData pointers valid.
  expectHunks(compareMarked(automatic(left).constData(), automatic(right).constData()),
              {{"del", 19, 27, 19, 19}});
}

} // namespace
} // namespace tessaro
