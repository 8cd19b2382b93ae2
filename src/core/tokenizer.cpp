#include "core/tokenizer.h"

#include "core/big_arrays.h"
#include "core/parallel.h"
#include "core/tokenizer_p.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaro {
namespace {

enum class Kind : uint8_t { Space, Word, Symbol };

// Latin-1 classified once by hand, since it is the bulk of most documents: letters and digits
// (categories L and N: ª µ º, the superscripts and fractions, the accented letters but × and ÷),
// white space (TAB to CR, SPACE, NBSP), everything else a symbol.
constexpr std::array<Kind, 256> LATIN1 = [] {
  std::array<Kind, 256> t{};
  for (char16_t c = 0; c < 256; ++c) {
    const bool word = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                      (c >= u'A' && c <= u'Z') || c == 0xAA || c == 0xB2 || c == 0xB3 ||
                      c == 0xB5 || c == 0xB9 || c == 0xBA || (c >= 0xBC && c <= 0xBE) ||
                      (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    t[c] = word ? Kind::Word : space ? Kind::Space : Kind::Symbol;
  }
  return t;
}();

bool isWordChar(char32_t c) {
  if (c < 0x100) {
    return LATIN1[c] == Kind::Word;
  }
  switch (QChar::category(c)) {
  case QChar::Letter_Uppercase:
  case QChar::Letter_Lowercase:
  case QChar::Letter_Titlecase:
  case QChar::Letter_Modifier:
  case QChar::Letter_Other:
  case QChar::Number_DecimalDigit:
  case QChar::Number_Letter:
  case QChar::Number_Other:
    return true;
  default:
    return false;
  }
}

// The code point at `i` and its length in UTF-16 units; a lone surrogate stands for itself.
std::pair<char32_t, int> codePointAt(const char16_t *p, qsizetype i, qsizetype n) {
  const char16_t u = p[i];
  if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
    return {QChar::surrogateToUcs4(u, p[i + 1]), 2};
  }
  return {u, 1};
}

// How many of the 8 units at p, from the first, are ASCII letters and digits or Latin-1 letters
// from U+00C0 on: the bulk of words, classified 8 at a time so that a word's end costs one
// unpredictable branch, not one a letter. The table decides whatever comes after.
int plainWordUnits(const char16_t *p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  // x - lo < count, unsigned: what saturates to zero below count - 1.
  const auto within = [](__m128i x, short lo, short count) {
    const __m128i d = _mm_sub_epi16(x, _mm_set1_epi16(lo));
    return _mm_cmpeq_epi16(_mm_subs_epu16(d, _mm_set1_epi16(static_cast<short>(count - 1))),
                           _mm_setzero_si128());
  };
  const __m128i ascii = _mm_or_si128(within(_mm_or_si128(v, _mm_set1_epi16(0x20)), u'a', 26),
                                     within(v, u'0', 10));
  const __m128i times = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0xD7)),
                                     _mm_cmpeq_epi16(v, _mm_set1_epi16(0xF7)));
  const __m128i latin = _mm_andnot_si128(times, within(v, 0xC0, 0x40));
  const auto word = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, latin)));
  return std::countr_one(word) / 2;
#else
  (void)p;
  return 0;
#endif
}

// ZWNJ and ZWJ shape the characters on both sides of them (Indic conjuncts, emoji sequences).
bool isJoiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// Where the token that has reached `i` ends: over the marks that follow, and over a joiner
// together with the character after it (unless that is white space), so that neither is cut
// from what it belongs to; a word goes on over word characters too.
qsizetype clusterEnd(const char16_t *p, qsizetype i, qsizetype to, bool word) {
  while (i < to) {
    const char16_t v = p[i];
    if (v < 0x100) {
      if (!word || LATIN1[v] != Kind::Word) {
        break;
      }
      ++i;
      continue;
    }
    const auto [c, len] = codePointAt(p, i, to);
    if (isJoiner(c)) {
      i += len;
      if (i < to) {
        const auto [next, nextLen] = codePointAt(p, i, to);
        if (!isTokenSpace(next)) {
          i += nextLen;
        }
      }
      continue;
    }
    if (!isCombiningMark(c) && !(word && isWordChar(c))) {
      break;
    }
    i += len;
  }
  return i;
}

// Calls onToken(start, end) for every token of p[from..to), in order.
template <class OnToken> void scan(const char16_t *p, qsizetype from, qsizetype to, OnToken &&onToken) {
  qsizetype i = from;
  while (i < to) {
    const char16_t u = p[i];
    if (u < 0x100) {
      const Kind c = LATIN1[u];
      if (c == Kind::Space) {
        ++i;
        continue;
      }
      if (c == Kind::Symbol) {
        const qsizetype end = i + 1 < to && p[i + 1] >= 0x300 ? clusterEnd(p, i + 1, to, false) : i + 1;
        onToken(i, end);
        i = end;
        continue;
      }
    } else {
      const auto [c, len] = codePointAt(p, i, to);
      if (isTokenSpace(c)) {
        i += len;
        continue;
      }
      if (isJoiner(c)) {
        // A joiner that starts a token binds what follows it, and goes on as a word before one.
        const qsizetype next = i + len;
        const bool word = next < to && isWordChar(codePointAt(p, next, to).first);
        const qsizetype end = clusterEnd(p, i, to, word);
        onToken(i, end);
        i = end;
        continue;
      }
      if (!isWordChar(c)) {
        const qsizetype end = clusterEnd(p, i + len, to, false);
        onToken(i, end);
        i = end;
        continue;
      }
    }
    const qsizetype start = i;
    while (i + 8 <= to) {
      const int plain = plainWordUnits(p + i);
      i += plain;
      if (plain < 8) {
        break;
      }
    }
    i = clusterEnd(p, i, to, true);
    onToken(start, i);
  }
}

// Text that NFKC leaves as it is: ASCII and the precomposed letters of Latin-1, which have no
// compatibility forms and compose with nothing but combining marks (which a token holding
// them makes not stable).
bool nfkcStable(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) {
    return c.unicode() < 0x80 || (c.unicode() >= 0xC0 && c.unicode() <= 0xFF);
  });
}

// Calls f(from, to, isLabel) for each stretch of a text of `n` units that is tokenized: all of
// it but the page numbers, cut at the edges of the role ranges.
template <class F> void forEachStretch(qsizetype n, std::span<const RoleRange> roles, F &&f) {
  qsizetype at = 0;
  for (const RoleRange &r : roles) {
    const qsizetype s = std::clamp<qsizetype>(r.s, at, n);
    const qsizetype e = std::clamp<qsizetype>(r.e, s, n);
    if (s == e) {
      continue;
    }
    f(at, s, false);
    if (r.role == TextRole::Label) {
      f(s, e, true);
    }
    at = e;
  }
  f(at, n, false);
}

struct Stretch {
  qsizetype from, to;
  bool isLabel;
};

// Calls f(start, end, isLabel) for every token of the stretches that lies in [from, to).
template <class F>
void forEachToken(const char16_t *p, std::span<const Stretch> stretches, qsizetype from,
                  qsizetype to, F &&f) {
  for (const Stretch &st : stretches) {
    const qsizetype a = std::max(st.from, from);
    const qsizetype b = std::min(st.to, to);
    if (a < b) {
      scan(p, a, b, [&](qsizetype s, qsizetype e) { f(s, e, st.isLabel); });
    }
  }
}

// Texts shorter than this are tokenized on one thread.
constexpr qsizetype MIN_CHUNK_UNITS = qsizetype{1} << 19;
constexpr qsizetype MAX_CHUNKS = 4;

// How many different hashes a list has, estimated by linear counting: the share of bits that no
// hash sets in a bitmap at least as long as the list. Off by well under one per cent.
class DistinctCount {
public:
  explicit DistinctCount(size_t n) : m_bits(std::bit_ceil(std::max<size_t>(n, 1024))) {
    m_words.assign(m_bits / 64, 0);
  }
  void add(uint32_t hash) {
    const size_t bit = hash & (m_bits - 1);
    m_words[bit / 64] |= uint64_t{1} << (bit % 64);
    ++m_added;
  }
  // Counts what `other`, made for as long a list, counted too.
  void join(const DistinctCount &other) {
    for (size_t w = 0; w < m_words.size(); ++w) {
      m_words[w] |= other.m_words[w];
    }
    m_added += other.m_added;
  }
  size_t estimate() const {
    size_t unset = 0;
    for (const uint64_t w : m_words) {
      unset += static_cast<size_t>(64 - std::popcount(w));
    }
    const double m = static_cast<double>(m_bits);
    // A little over the estimate, so that the table is not grown for a few.
    const double share = std::max<double>(static_cast<double>(unset), 1) / m;
    // Never more than were added: hashes chosen to fill the bitmap must not size a huge table.
    return std::min(static_cast<size_t>(-m * std::log(share) * 1.02) + 16, m_added + 16);
  }

private:
  size_t m_bits;
  size_t m_added = 0;
  std::vector<uint64_t> m_words;
};

// Documents repeat their words: each distinct spelling is hashed into one table and normalised
// once. A spelling that is its own key, as nearly all are, is one entry that points at the key;
// another spelling points into the text and shares the number of its key ("’" and "'"). Keys
// are their own normal form, so a spelling found as a key is that key.
class Interner {
  // Numbers with this bit name a spelling in `m_spellings`, without it a key.
  static constexpr int32_t SPELLING = 1 << 30;

  struct Spelling {
    int32_t at, len; // in the text
    int32_t kid;
  };

  // The text stored under a number of the table.
  auto textOf() const {
    return [this](int32_t id) {
      if (id & SPELLING) {
        const Spelling &sp = m_spellings[static_cast<size_t>(id & ~SPELLING)];
        return QStringView(m_text + sp.at, sp.len);
      }
      return m_keys.key(id);
    };
  }

  int32_t kidOf(int32_t id) const {
    return (id & SPELLING) ? m_spellings[static_cast<size_t>(id & ~SPELLING)].kid : id;
  }

public:
  // Numbers the tokens `from` .. `to` - 1 of `tokens` into the keys of `keys`, which may be
  // `tokens` itself or a list that holds keys only.
  Interner(const char16_t *text, TokenList &tokens, size_t from, size_t to, TokenList &keys)
      : m_text(text), m_tok(tokens), m_from(from), m_to(to), m_keys(keys) {}

  // Turns the hashes of the tokens' spellings in `kid` into their key numbers, with a table
  // sized for `spellings`, so that it never grows. Rare words miss the cache three times, on
  // the slot, on where its key lies and on the key's text: each token's slot is fetched a few
  // tokens ahead of its lookup, where its key lies half as far ahead and its text a quarter.
  void numberAll(size_t spellings) {
    std::vector<int32_t> &kid = m_tok.kid;
    m_table = KeyTable(spellings);
    constexpr size_t AHEAD = 16;
    const auto hashAt = [&](size_t t) { return static_cast<uint32_t>(kid[t]); };
    const auto endAhead = [&](size_t t) {
      const int32_t id = m_table.firstId(hashAt(t));
      if (id >= 0 && !(id & SPELLING)) {
        __builtin_prefetch(&m_keys.keySpan[static_cast<size_t>(id)]);
      }
    };
    const auto textAhead = [&](size_t t) {
      const int32_t id = m_table.firstId(hashAt(t));
      if (id >= 0) {
        __builtin_prefetch(textOf()(id).utf16());
      }
    };
    for (size_t t = m_from; t < std::min(m_from + AHEAD, m_to); ++t) {
      m_table.prefetch(hashAt(t));
    }
    for (size_t t = m_from; t < m_to; ++t) {
      if (t + AHEAD < m_to) {
        m_table.prefetch(hashAt(t + AHEAD));
      }
      if (t + AHEAD / 2 < m_to) {
        endAhead(t + AHEAD / 2);
      }
      if (t + AHEAD / 4 < m_to) {
        textAhead(t + AHEAD / 4);
      }
      kid[t] = numberOf(t, hashAt(t));
    }
  }

  // The number of a key of another stretch of the same text, added when it is new: `at` is
  // where the text spells it, or negative.
  int32_t merge(QStringView key, uint32_t hash, int32_t at) {
    const int32_t found = find(key, hash);
    return found >= 0 ? kidOf(found) : addKey(key, hash, at);
  }

private:
  QStringView spelling(size_t t) const {
    return QStringView(m_text + m_tok.s[t], m_tok.e[t] - m_tok.s[t]);
  }

  int32_t find(QStringView s, uint32_t hash) const { return m_table.find(s, hash, textOf()); }

  int32_t numberOf(size_t t, uint32_t hash) {
    const QStringView raw = spelling(t);
    const int32_t found = find(raw, hash);
    if (found >= 0) {
      return kidOf(found);
    }
    if (nfkcStable(raw) && raw != u"`") {
      return addKey(raw, hash, m_tok.s[t]);
    }
    const QString key = normTok(raw);
    if (key == raw) {
      return addKey(raw, hash, m_tok.s[t]);
    }
    const uint32_t keyHashed = keyHash(key);
    const int32_t known = find(key, keyHashed);
    const int32_t kid = known >= 0 ? kidOf(known) : addKey(key, keyHashed, -1);
    m_table.insert(hash, SPELLING | static_cast<int32_t>(m_spellings.size()));
    m_spellings.push_back({m_tok.s[t], static_cast<int32_t>(raw.size()), kid});
    return kid;
  }

  // A key the text spells at `at`, or, when `at` is negative, one it does not spell.
  int32_t addKey(QStringView key, uint32_t hash, int32_t at) {
    const int32_t kid = m_keys.keyCount();
    m_table.insert(hash, kid);
    if (at >= 0) {
      m_keys.keySpan.push_back({at, static_cast<int32_t>(key.size())});
      m_keys.keyHash.push_back(hash);
    } else {
      appendKey(m_keys, key, hash);
    }
    return kid;
  }

  const char16_t *m_text;
  TokenList &m_tok;
  size_t m_from, m_to;
  TokenList &m_keys;
  KeyTable m_table;
  std::vector<Spelling> m_spellings;
};

} // namespace

bool isCombiningMark(char32_t c) {
  if (c < 0x300) {
    return false; // Latin-1 holds none
  }
  switch (QChar::category(c)) {
  case QChar::Mark_NonSpacing:
  case QChar::Mark_SpacingCombining:
  case QChar::Mark_Enclosing:
    return true;
  default:
    return false;
  }
}

bool isTokenSpace(char32_t c) {
  switch (c) {
  case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
  case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
  case 0x3000: case 0xFEFF:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

QString normTok(QStringView token) {
  if (nfkcStable(token)) {
    // Of these characters only the backtick folds.
    QString key = token.toString();
    key.replace(u'`', u'\'');
    return key;
  }
  QString key = token.toString();
  key.replace(QChar(0x00B4), u'\'');
  key = key.normalized(QString::NormalizationForm_KC);
  for (QChar &c : key) {
    switch (c.unicode()) {
    case 0x2019: case 0x2018: case 0x0060:
      c = u'\'';
      break;
    case 0x201C: case 0x201D: case 0x00AB: case 0x00BB: case 0x201E:
      c = u'"';
      break;
    case 0x2013: case 0x2014:
      c = u'-';
      break;
    default:
      break;
    }
  }
  return key;
}

namespace detail {

TokenList tokenizeInChunks(const QString &text, std::span<const RoleRange> roles, int chunks) {
  const char16_t *p = QStringView(text).utf16();
  const qsizetype n = text.size();
  TokenList tl;
  tl.text = text;
  std::vector<Stretch> stretches;
  forEachStretch(n, roles, [&](qsizetype from, qsizetype to, bool isLabel) {
    if (from < to) {
      stretches.push_back({from, to, isLabel});
    }
  });
  // Chunks end at white space, where no token can go on, so they hold the tokens one scan of
  // the whole text finds. With more than one, they are scanned twice, first to count their
  // tokens, so that each writes its own into the list's arrays and nothing is copied.
  std::vector<qsizetype> edges{0};
  for (int k = 1; k < chunks; ++k) {
    qsizetype at = std::max(edges.back(), n / chunks * k);
    while (at < n && !(p[at] < 0x100 && LATIN1[p[at]] == Kind::Space)) {
      ++at;
    }
    if (at < n) {
      edges.push_back(at);
    }
  }
  edges.push_back(n);
  const auto count = static_cast<int>(edges.size()) - 1;
  std::vector<size_t> first(static_cast<size_t>(count) + 1, 0);
  std::vector<std::vector<int32_t>> labelsOf(static_cast<size_t>(count));
  // Each token's spelling hashed into `kid` and the hashes counted, the counts of the chunks
  // joined into one.
  std::vector<DistinctCount> distinct;
  if (count == 1) {
    // Prose has a token in every seven or eight units: room for one in six is rarely
    // outgrown. The room left over is never touched, so it costs address space, not memory.
    // Each token is hashed as it is found, while its text is at hand.
    const auto room = static_cast<size_t>(n / 6 + 16);
    tl.s.reserve(room);
    tl.e.reserve(room);
    tl.kid.reserve(room);
    distinct.emplace_back(room);
    forEachToken(p, stretches, 0, n, [&](qsizetype s, qsizetype e, bool isLabel) {
      if (isLabel) {
        tl.labels.push_back(static_cast<int32_t>(tl.s.size()));
      }
      tl.s.push_back(static_cast<int32_t>(s));
      tl.e.push_back(static_cast<int32_t>(e));
      const uint32_t hash = keyHash(QStringView(p + s, e - s));
      distinct[0].add(hash);
      tl.kid.push_back(static_cast<int32_t>(hash));
    });
    first[1] = tl.s.size();
  } else {
    inParallel(count, [&](int k) {
      size_t tokens = 0;
      forEachToken(p, stretches, edges[static_cast<size_t>(k)], edges[static_cast<size_t>(k) + 1],
                   [&](qsizetype, qsizetype, bool) { ++tokens; });
      first[static_cast<size_t>(k) + 1] = tokens;
    });
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
      first[k + 1] += first[k];
    }
    resizeForFill(tl.s, first.back());
    resizeForFill(tl.e, first.back());
    resizeForFill(tl.kid, first.back());
    distinct.assign(static_cast<size_t>(count), DistinctCount(first.back()));
    inParallel(count, [&](int k) {
      const auto c = static_cast<size_t>(k);
      size_t t = first[c];
      const auto place = [&](qsizetype s, qsizetype e, bool isLabel) {
        if (isLabel) {
          labelsOf[c].push_back(static_cast<int32_t>(t));
        }
        tl.s[t] = static_cast<int32_t>(s);
        tl.e[t] = static_cast<int32_t>(e);
        ++t;
      };
      forEachToken(p, stretches, edges[c], edges[c + 1], place);
      for (t = first[c]; t < first[c + 1]; ++t) {
        const auto hash = keyHash(QStringView(p + tl.s[t], tl.e[t] - tl.s[t]));
        distinct[c].add(hash);
        tl.kid[t] = static_cast<int32_t>(hash);
      }
    });
  }
  const size_t total = first.back();
  for (size_t c = 1; c < distinct.size(); ++c) {
    distinct[0].join(distinct[c]);
  }
  const size_t spellings = distinct[0].estimate();
  // The keys are at most as many as the spellings: room they do not fill is never touched.
  tl.keySpan.reserve(spellings);
  tl.keyHash.reserve(spellings);
  // Chunks number their tokens at the same time into keys of their own, which then join the
  // list's keys chunk by chunk, in order, as one pass would have numbered them. That pays when
  // words repeat; where most are distinct, joining them costs what the threads save, and the
  // tokens are numbered in one pass.
  if (count == 1 || spellings * 4 > total) {
    Interner(p, tl, 0, total, tl).numberAll(spellings);
  } else {
    std::vector<TokenList> keysOf(static_cast<size_t>(count));
    Interner whole(p, tl, first[0], first[1], tl);
    inParallel(count, [&](int k) {
      const auto c = static_cast<size_t>(k);
      if (k == 0) {
        whole.numberAll(spellings);
        return;
      }
      keysOf[c].text = text;
      DistinctCount own(total);
      for (size_t t = first[c]; t < first[c + 1]; ++t) {
        own.add(static_cast<uint32_t>(tl.kid[t]));
      }
      Interner(p, tl, first[c], first[c + 1], keysOf[c]).numberAll(own.estimate());
    });
    std::vector<std::vector<int32_t>> numbers(static_cast<size_t>(count));
    for (size_t c = 1; c < static_cast<size_t>(count); ++c) {
      const TokenList &keys = keysOf[c];
      numbers[c].resize(keys.keySpan.size());
      for (int j = 0; j < keys.keyCount(); ++j) {
        const int32_t at = keys.keySpan[static_cast<size_t>(j)].at;
        numbers[c][static_cast<size_t>(j)] =
            whole.merge(keys.key(j), keys.keyHash[static_cast<size_t>(j)], at >= 0 ? at : -1);
      }
      keysOf[c] = TokenList();
    }
    inParallel(count, [&](int k) {
      const auto c = static_cast<size_t>(k);
      for (size_t t = first[c]; k > 0 && t < first[c + 1]; ++t) {
        tl.kid[t] = numbers[c][static_cast<size_t>(tl.kid[t])];
      }
    });
  }
  for (const std::vector<int32_t> &labels : labelsOf) {
    tl.labels.insert(tl.labels.end(), labels.begin(), labels.end());
  }
  tl.n = static_cast<int>(total);
  return tl;
}

} // namespace detail

TokenList tokenize(const QString &text, std::span<const RoleRange> roles) {
  // Each of the two sides of a comparison takes half the cores; a chunk is worth a thread only
  // when it is long.
  const qsizetype chunks =
      std::min<qsizetype>({usableCores() / 2, MAX_CHUNKS, text.size() / MIN_CHUNK_UNITS});
  return detail::tokenizeInChunks(text, roles, static_cast<int>(std::max<qsizetype>(chunks, 1)));
}

int32_t appendKey(TokenList &tk, QStringView key, uint32_t hash) {
  const auto at = static_cast<int32_t>(tk.keyText.size());
  tk.keySpan.push_back({~at, static_cast<int32_t>(key.size())});
  tk.keyText += key;
  tk.keyHash.push_back(hash);
  return tk.keyCount() - 1;
}

int32_t appendKey(TokenList &tk, QStringView key) { return appendKey(tk, key, keyHash(key)); }

} // namespace tessaro
