// Word comparison speed on generated texts: identical, lightly edited, reordered, unrelated,
// and every word distinct. Words are drawn as in prose (Zipf's law), so rare words anchor the
// match as they do in real documents.
#include "core/compare.h"
#include "core/tokenizer.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace tessaro;

// Times tokenizing and comparing two generated texts, for three sizes and five kinds of
// difference. compareCase() builds the left text with paragraphs(), copies, alters or redraws it
// for the right one, and only then enters the timed loop, which tokenizes both and compares them.
// Ordinary words come from one table built on first use, in which zipfRank() picks a place. All
// generators have constant seeds, so repeated runs of one build compare the same texts.
QStringList vocabulary() {
  static const QStringList words = [] {
    QStringList w;
    std::mt19937 rng(7);
    const QString letters = QStringLiteral("abcdefghilmnopqrstuvzàèéìòù");
    for (int i = 0; i < 200000; ++i) {
      QString word;
      const int len = 2 + static_cast<int>(rng() % 9);
      for (int k = 0; k < len; ++k) {
        word += letters[static_cast<qsizetype>(rng() % letters.size())];
      }
      w << word;
    }
    return w;
  }();
  return words;
}

// The word of rank r is drawn with a weight of 1 / (r + 3).
qsizetype zipfRank(std::mt19937 &rng) {
  static const std::vector<double> cumulative = [] {
    std::vector<double> c;
    double sum = 0;
    for (qsizetype r = 0; r < vocabulary().size(); ++r) {
      c.push_back(sum += 1.0 / static_cast<double>(r + 3));
    }
    return c;
  }();
  // The running totals only grow, so a binary search finds the rank. They begin 0.333, 0.583,
  // 0.783: a draw of 0.5 stops at the second entry and gives rank 1.
  const double at = std::uniform_real_distribution<double>(0, cumulative.back())(rng);
  return std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin();
}

// A text of `tokens` words in paragraphs of about 60 words, with punctuation; `distinct` gives
// every word once.
QStringList paragraphs(int tokens, unsigned seed, bool distinct = false) {
  const QStringList &words = vocabulary();
  std::mt19937 rng(seed);
  QStringList paras;
  QString para;
  for (int i = 0; i < tokens; ++i) {
    para += distinct ? QStringLiteral("w%1").arg(i, 0, 36) : words[zipfRank(rng)];
    para += (i % 12 == 11) ? QStringLiteral(", ") : QStringLiteral(" ");
    if (i % 60 == 59) {
      paras << para + QStringLiteral(".\n");
      para.clear();
    }
  }
  // The remainder gets no full stop or line break: 10,000 words make 166 full paragraphs and a
  // last one of 40.
  paras << para;
  return paras;
}

// Prose of forty common words only: no word is unique, and no stretch repeats another.
QString commonWords(int tokens, unsigned seed) {
  const QStringList &words = vocabulary();
  std::mt19937 rng(seed);
  QString text;
  for (int i = 0; i < tokens; ++i) {
    text += words[static_cast<qsizetype>(rng() % 40)];
    text += (i % 60 == 59) ? QStringLiteral(".\n") : QStringLiteral(" ");
  }
  return text;
}

QString edited(const QString &text, double share, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList words = text.split(u' ');
  const auto edits = static_cast<qsizetype>(static_cast<double>(words.size()) * share);
  // Places may be drawn twice, so the share is an upper limit. The piece after a paragraph end
  // carries its full stop and line break, so replacing that piece joins two paragraphs.
  for (qsizetype i = 0; i < edits; ++i) {
    words[static_cast<qsizetype>(rng() % static_cast<unsigned>(words.size()))] =
        QStringLiteral("modificato");
  }
  return words.join(u' ');
}

// Repeated: four copies of a quarter of the text; CommonWords: see commonWords. Both edited as
// Edited is: the shapes where no word anchors the match.
enum Case { Identical, Edited, Reordered, Different, Distinct, Repeated, CommonWords };

void compareCase(benchmark::State &state) {
  const int tokens = static_cast<int>(state.range(0));
  const auto which = static_cast<Case>(state.range(1));
  const QStringList paras =
      paragraphs(which == Repeated ? tokens / 4 : tokens, 1, which == Distinct);
  const QString left = which == Repeated      ? paras.join(QString()).repeated(4)
                       : which == CommonWords ? commonWords(tokens, 1)
                                              : paras.join(QString());
  QString right;
  switch (which) {
  case Identical: right = left; break;
  case Edited:
  case Distinct:
  case Repeated:
  case CommonWords: right = edited(left, 0.01, 2); break;
  case Reordered: {
    QStringList shuffled = paras;
    std::mt19937 rng(3);
    for (qsizetype i = 0; i + 1 < shuffled.size(); i += 7) {
      shuffled.swapItemsAt(i, static_cast<qsizetype>((i + 1 + rng() % 5) % shuffled.size()));
    }
    right = shuffled.join(QString());
    break;
  }
  case Different: right = paragraphs(tokens, 99).join(QString()); break;
  }
  for (auto _ : state) {
    const TokenList a = tokenize(left);
    const TokenList b = tokenize(right);
    benchmark::DoNotOptimize(compare(a, b));
  }
  state.counters["tokens/s"] =
      benchmark::Counter(2.0 * tokens, benchmark::Counter::kIsIterationInvariantRate);
}

void cases(benchmark::internal::Benchmark *b) {
  for (int tokens : {10'000, 100'000, 500'000}) {
    for (int which : {Identical, Edited, Reordered, Different, Distinct, Repeated, CommonWords}) {
      b->Args({tokens, which});
    }
  }
}

BENCHMARK(compareCase)->Apply(cases)->Unit(benchmark::kMillisecond);

} // namespace
