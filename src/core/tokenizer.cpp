#include "core/tokenizer.h"

#include "core/big_arrays.h"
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
        onToken(i, i + 1);
        ++i;
        continue;
      }
    } else {
      const auto [c, len] = codePointAt(p, i, to);
      if (isTokenSpace(c)) {
        i += len;
        continue;
      }
      if (!isWordChar(c)) {
        onToken(i, i + len);
        i += len;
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
    while (i < to) {
      const char16_t v = p[i];
      if (v < 0x100) {
        if (LATIN1[v] != Kind::Word) {
          break;
        }
        ++i;
        continue;
      }
      const auto [c, len] = codePointAt(p, i, to);
      if (!isWordChar(c)) {
        break;
      }
      i += len;
    }
    onToken(start, i);
  }
}

// Text that NFKC leaves as it is whatever surrounds it: ASCII and the precomposed letters of
// Latin-1, which have no compatibility forms and compose with nothing but combining marks
// (always tokens of their own).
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
  }
  size_t estimate() const {
    size_t unset = 0;
    for (const uint64_t w : m_words) {
      unset += static_cast<size_t>(64 - std::popcount(w));
    }
    const double m = static_cast<double>(m_bits);
    // A little over the estimate, so that the table is not grown for a few.
    return static_cast<size_t>(-m * std::log(std::max<double>(static_cast<double>(unset), 1) / m) * 1.02) + 16;
  }

private:
  size_t m_bits;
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
      return m_tl.key(id);
    };
  }

  int32_t kidOf(int32_t id) const {
    return (id & SPELLING) ? m_spellings[static_cast<size_t>(id & ~SPELLING)].kid : id;
  }

public:
  Interner(const char16_t *text, TokenList &tl) : m_text(text), m_tl(tl) {}

  // Fills `kid` for the tokens in `s` and `e`: first the hashes, from which the table is sized
  // for the spellings it will hold, so that it never grows; then the numbers. Rare words miss
  // the cache three times, on the slot, on where its key ends and on the key's text: each
  // token's slot is fetched a few tokens ahead of its lookup, the key's end half as far ahead
  // and its text a quarter as far.
  void numberAll() {
    std::vector<int32_t> &kid = m_tl.kid;
    resizeForFill(kid, m_tl.s.size());
    DistinctCount distinct(kid.size());
    for (size_t t = 0; t < kid.size(); ++t) {
      const uint32_t hash = keyHash(spelling(t));
      distinct.add(hash);
      kid[t] = static_cast<int32_t>(hash);
    }
    m_table = KeyTable(distinct.estimate());
    constexpr size_t AHEAD = 16;
    const auto hashAt = [&](size_t t) { return static_cast<uint32_t>(kid[t]); };
    const auto endAhead = [&](size_t t) {
      const int32_t id = m_table.firstId(hashAt(t));
      if (id >= 0 && !(id & SPELLING)) {
        __builtin_prefetch(&m_tl.keySpan[static_cast<size_t>(id)]);
      }
    };
    const auto textAhead = [&](size_t t) {
      const int32_t id = m_table.firstId(hashAt(t));
      if (id >= 0) {
        __builtin_prefetch(textOf()(id).utf16());
      }
    };
    for (size_t t = 0; t < std::min(AHEAD, kid.size()); ++t) {
      m_table.prefetch(hashAt(t));
    }
    for (size_t t = 0; t < kid.size(); ++t) {
      if (t + AHEAD < kid.size()) {
        m_table.prefetch(hashAt(t + AHEAD));
      }
      if (t + AHEAD / 2 < kid.size()) {
        endAhead(t + AHEAD / 2);
      }
      if (t + AHEAD / 4 < kid.size()) {
        textAhead(t + AHEAD / 4);
      }
      kid[t] = numberOf(t, hashAt(t));
    }
  }

private:
  QStringView spelling(size_t t) const {
    return QStringView(m_text + m_tl.s[t], m_tl.e[t] - m_tl.s[t]);
  }

  int32_t find(QStringView s, uint32_t hash) const { return m_table.find(s, hash, textOf()); }

  int32_t numberOf(size_t t, uint32_t hash) {
    const QStringView raw = spelling(t);
    const int32_t found = find(raw, hash);
    if (found >= 0) {
      return kidOf(found);
    }
    if (nfkcStable(raw) && raw != u"`") {
      return addKey(raw, hash, m_tl.s[t]);
    }
    const QString key = normTok(raw);
    if (key == raw) {
      return addKey(raw, hash, m_tl.s[t]);
    }
    const uint32_t keyHashed = keyHash(key);
    const int32_t known = find(key, keyHashed);
    const int32_t kid = known >= 0 ? kidOf(known) : addKey(key, keyHashed, -1);
    m_table.insert(hash, SPELLING | static_cast<int32_t>(m_spellings.size()));
    m_spellings.push_back({m_tl.s[t], static_cast<int32_t>(raw.size()), kid});
    return kid;
  }

  // A key the text spells at `at`, or, when `at` is negative, one it does not spell.
  int32_t addKey(QStringView key, uint32_t hash, int32_t at) {
    const int32_t kid = m_tl.keyCount();
    m_table.insert(hash, kid);
    if (at >= 0) {
      m_tl.keySpan.push_back({at, static_cast<int32_t>(key.size())});
      m_tl.keyHash.push_back(hash);
    } else {
      appendKey(m_tl, key, hash);
    }
    return kid;
  }

  const char16_t *m_text;
  TokenList &m_tl;
  KeyTable m_table;
  std::vector<Spelling> m_spellings;
};

} // namespace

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

TokenList tokenize(const QString &text, std::span<const RoleRange> roles) {
  const char16_t *p = QStringView(text).utf16();
  const qsizetype n = text.size();
  // Prose has a token in every seven or eight units: room for one in six is rarely outgrown.
  // The room left over is never touched, so it costs address space only, not memory.
  TokenList tl;
  tl.s.reserve(static_cast<size_t>(n / 6 + 16));
  tl.e.reserve(static_cast<size_t>(n / 6 + 16));
  forEachStretch(n, roles, [&](qsizetype from, qsizetype to, bool isLabel) {
    const auto first = static_cast<int32_t>(tl.s.size());
    scan(p, from, to, [&](qsizetype s, qsizetype e) {
      tl.s.push_back(static_cast<int32_t>(s));
      tl.e.push_back(static_cast<int32_t>(e));
    });
    for (auto t = first; isLabel && t < static_cast<int32_t>(tl.s.size()); ++t) {
      tl.labels.push_back(t);
    }
  });
  // The keys are at most as many as the tokens: room that they do not fill is never touched.
  tl.text = text;
  tl.keySpan.reserve(tl.s.size());
  tl.keyHash.reserve(tl.s.size());
  Interner(p, tl).numberAll();
  tl.n = static_cast<int>(tl.s.size());
  return tl;
}

int32_t appendKey(TokenList &tk, QStringView key, uint32_t hash) {
  tk.keySpan.push_back({~static_cast<int32_t>(tk.keyText.size()), static_cast<int32_t>(key.size())});
  tk.keyText += key;
  tk.keyHash.push_back(hash);
  return tk.keyCount() - 1;
}

int32_t appendKey(TokenList &tk, QStringView key) { return appendKey(tk, key, keyHash(key)); }

} // namespace tessaro
