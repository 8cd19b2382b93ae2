#include "core/tokenizer.h"

#include <QChar>
#include <cstdint>
#include <vector>

namespace tessaro {
namespace {

bool isWordChar(char32_t c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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
std::pair<char32_t, int> codePointAt(const QChar *p, qsizetype i, qsizetype n) {
  const char16_t u = p[i].unicode();
  if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
    return {QChar::surrogateToUcs4(u, p[i + 1].unicode()), 2};
  }
  return {u, 1};
}

// Open addressing over string views whose characters outlive the table: the tokenizer's hot
// path, where a general hash map costs most of the time.
class InternTable {
public:
  InternTable() : m_slots(1024) {}

  int32_t find(QStringView s) const {
    const uint64_t h = hashOf(s);
    for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
      const Slot &slot = m_slots[i];
      if (slot.value < 0) {
        return -1;
      }
      if (slot.hash == h && slot.view == s) {
        return slot.value;
      }
    }
  }

  void insert(QStringView s, int32_t value) {
    if ((m_used + 1) * 2 > m_slots.size()) {
      grow();
    }
    place({s, hashOf(s), value});
    ++m_used;
  }

private:
  struct Slot {
    QStringView view;
    uint64_t hash = 0;
    int32_t value = -1;
  };

  static uint64_t hashOf(QStringView s) {
    uint64_t h = 1469598103934665603ull;
    for (const QChar c : s) {
      h = (h ^ c.unicode()) * 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }

  void place(const Slot &slot) {
    size_t i = slot.hash & (m_slots.size() - 1);
    while (m_slots[i].value >= 0) {
      i = (i + 1) & (m_slots.size() - 1);
    }
    m_slots[i] = slot;
  }

  void grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot &slot : old) {
      if (slot.value >= 0) {
        place(slot);
      }
    }
  }

  std::vector<Slot> m_slots;
  size_t m_used = 0;
};

bool isAscii(QStringView s) {
  for (const QChar c : s) {
    if (c.unicode() >= 0x80) {
      return false;
    }
  }
  return true;
}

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
  if (isAscii(token)) {
    // NFKC leaves ASCII alone; only the backtick folds.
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

TokenList tokenize(const QString &text) {
  TokenList tl;
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  tl.s.reserve(static_cast<size_t>(n / 5));
  tl.e.reserve(static_cast<size_t>(n / 5));
  tl.kid.reserve(static_cast<size_t>(n / 5));
  // Documents repeat their words: each distinct spelling is normalised once. Spellings that
  // normalise alike ("’" and "'") share one key.
  InternTable spellings;
  InternTable keys;
  const auto push = [&](qsizetype s, qsizetype e) {
    const QStringView raw(p + s, e - s);
    int32_t kid = spellings.find(raw);
    if (kid < 0) {
      QString key = normTok(raw);
      kid = keys.find(key);
      if (kid < 0) {
        kid = static_cast<int32_t>(tl.keys.size());
        tl.keys.push_back(std::move(key));
        keys.insert(tl.keys.back(), kid);
      }
      spellings.insert(raw, kid);
    }
    tl.s.push_back(static_cast<int32_t>(s));
    tl.e.push_back(static_cast<int32_t>(e));
    tl.kid.push_back(kid);
  };
  qsizetype i = 0;
  while (i < n) {
    const auto [c, len] = codePointAt(p, i, n);
    if (isTokenSpace(c)) {
      i += len;
      continue;
    }
    if (!isWordChar(c)) {
      push(i, i + len);
      i += len;
      continue;
    }
    const qsizetype start = i;
    i += len;
    while (i < n) {
      const auto [c2, len2] = codePointAt(p, i, n);
      if (!isWordChar(c2)) {
        break;
      }
      i += len2;
    }
    push(start, i);
  }
  tl.n = static_cast<int>(tl.s.size());
  return tl;
}

} // namespace tessaro
