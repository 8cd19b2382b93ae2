// The hash of token keys and the table that interns them, shared by the tokenizer and by
// `compare`, where the two sides' key lists meet.
#pragma once

#include "core/big_arrays.h"
#include "core/records.h"

#include <QStringView>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tessaro {

// Four UTF-16 units at p as one word.
inline uint64_t fourUnits(const char16_t *p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The r < 4 units at p as memcpy would lay them in a word, without a call for the few bytes.
inline uint64_t fewUnits(const char16_t *p, size_t r) {
  uint64_t w = 0;
  switch (r) {
  case 3:
    w = uint64_t{p[2]} << 32;
    [[fallthrough]];
  case 2:
    w |= uint64_t{p[1]} << 16;
    [[fallthrough]];
  case 1:
    w |= p[0];
    break;
  default:
    break;
  }
  return w;
}

// A fixed hash, so that the hashes a TokenList stores for its keys serve every later table.
// Four UTF-16 units are mixed at a time.
inline uint32_t keyHash(QStringView s) {
  const char16_t *p = s.utf16();
  const auto n = static_cast<size_t>(s.size());
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    h = (h ^ fourUnits(p + i)) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  h = (h ^ fewUnits(p + i, n - i)) * 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 29;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

// Whether n UTF-16 units at a and b are equal; words are short, and a call to memcmp costs more
// than comparing them here. The last four units are read overlapping the ones before them.
inline bool sameUnits(const char16_t *a, const char16_t *b, size_t n) {
  if (n < 4) {
    return fewUnits(a, n) == fewUnits(b, n);
  }
  for (size_t i = 0; i + 4 < n; i += 4) {
    if (fourUnits(a + i) != fourUnits(b + i)) {
      return false;
    }
  }
  return fourUnits(a + n - 4) == fourUnits(b + n - 4);
}

namespace detail {
// `tokenize` with the text cut at white space into at most `chunks` pieces that are tokenized
// at the same time; the list does not depend on how many there are.
TokenList tokenizeInChunks(const QString &text, std::span<const RoleRange> roles, int chunks);
} // namespace detail

// `appendKey` with the key's hash already taken.
int32_t appendKey(TokenList &tk, QStringView key, uint32_t hash);

// Open addressing from a text to a number. A slot holds the hash and the number only, eight
// bytes: the caller's `textOf(number)` gives the text stored under a number, so the buffers
// holding the texts may grow and move between calls.
class KeyTable {
public:
  explicit KeyTable(size_t expected = 0) {
    size_t size = 1024;
    while (size < expected * 2) {
      size *= 2;
    }
    resizeForFill(m_slots, size);
  }

  // The number stored for `s`, or -1.
  template <class TextOf> int32_t find(QStringView s, uint32_t hash, TextOf &&textOf) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot &slot = m_slots[i];
      if (slot.id < 0) {
        return -1;
      }
      if (slot.hash == hash) {
        const QStringView t = textOf(slot.id);
        if (t.size() == s.size() && sameUnits(t.utf16(), s.utf16(), static_cast<size_t>(s.size()))) {
          return slot.id;
        }
      }
    }
  }

  // Asks for the memory of the first slot `find` will look at.
  void prefetch(uint32_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

  // The number in that slot, -1 when it is empty: for fetching its text ahead, once the slot
  // itself has arrived.
  int32_t firstId(uint32_t hash) const { return m_slots[hash & (m_slots.size() - 1)].id; }

  // Adds a text that `find` does not know.
  void insert(uint32_t hash, int32_t id) {
    if ((m_used + 1) * 2 > m_slots.size()) {
      grow();
    }
    place({hash, id});
    ++m_used;
  }

private:
  struct Slot {
    uint32_t hash = 0;
    int32_t id = -1;
  };

  void place(const Slot &slot) {
    const size_t mask = m_slots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_slots[i].id >= 0) {
      i = (i + 1) & mask;
    }
    m_slots[i] = slot;
  }

  void grow() {
    std::vector<Slot> old;
    resizeForFill(old, m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot &slot : old) {
      if (slot.id >= 0) {
        place(slot);
      }
    }
  }

  std::vector<Slot> m_slots;
  size_t m_used = 0;
};

} // namespace tessaro
