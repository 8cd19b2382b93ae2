#include "core/utf8_reader.h"

#include "core/big_arrays.h"

#include <algorithm>

namespace tessaro {

Utf8Reader::Utf8Reader(qsizetype expectedBytes) {
  // One UTF-8 byte never gives more than one UTF-16 unit, and nearly every byte of most texts
  // gives one: the text is written all through.
  // Sized exactly: growing to it would round the room up to a power of two.
  m_text = QString(std::max<qsizetype>(expectedBytes, 0) + 4, Qt::Uninitialized);
  preferHugePages(m_text.data(), static_cast<size_t>(m_text.size()) * sizeof(QChar));
}

void Utf8Reader::append(QByteArrayView bytes) {
  if (bytes.isEmpty()) {
    return;
  }
  const qsizetype need = m_used + m_decode.requiredSpace(bytes.size());
  if (need > m_text.size()) {
    m_text.resize(std::max(need, m_text.size() * 2));
  }
  QChar *out = m_text.data();
  m_used = m_decode.appendToBuffer(out + m_used, bytes) - out;
  for (const char c : bytes.last(std::min<qsizetype>(bytes.size(), 4))) {
    if (m_tailSize == 4) {
      std::rotate(m_tail.begin(), m_tail.begin() + 1, m_tail.end());
      --m_tailSize;
    }
    m_tail[static_cast<size_t>(m_tailSize++)] = static_cast<unsigned char>(c);
  }
}

bool Utf8Reader::valid() const {
  if (m_decode.hasError()) {
    return false;
  }
  // The decoder keeps a sequence that the next piece may complete; at the end, one that is
  // still open is cut off. Its lead byte is the last byte that is not a continuation byte.
  int continuation = 0;
  for (int i = m_tailSize - 1; i >= 0; --i) {
    const unsigned char b = m_tail[static_cast<size_t>(i)];
    if ((b & 0xC0) != 0x80) {
      const int needs = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      return continuation >= needs;
    }
    ++continuation;
  }
  return true;
}

QString Utf8Reader::take() {
  m_text.truncate(m_used);
  return std::move(m_text);
}

} // namespace tessaro
