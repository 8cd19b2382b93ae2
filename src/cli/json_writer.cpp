/*
 * Appends JSON text to m_out, which either stays there for str() or is handed to a stream whenever
 * it has grown large enough. Commas are worked out from two pieces of state: m_first, a stack with
 * one flag per open container, and m_afterKey. Each value or opening bracket passes through
 * separate() exactly once. The caller has to balance begin and end calls and write a key before
 * each member's value, as neither is checked.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaro::cli {
namespace {

// What a streaming writer holds before it hands it on.
constexpr size_t BUFFER_BYTES = 64 << 10;

} // namespace

// The size is tested only after a value is written, so the buffer can run past BUFFER_BYTES; the
// extra room absorbs small overruns without reallocating.
JsonWriter::JsonWriter(FILE *stream) : m_stream(stream) { m_out.reserve(BUFFER_BYTES + 4096); }

// Without a stream this does nothing and the text stays for str(). With one, a second call finds
// the buffer empty, so the destructor can follow an explicit flush.
void JsonWriter::flush() {
  if (m_stream && !m_out.empty()) {
    std::fwrite(m_out.data(), 1, m_out.size(), m_stream);
    m_out.clear();
  }
}

void JsonWriter::wrote() {
  if (m_stream && m_out.size() >= BUFFER_BYTES) {
    flush();
  }
}

// For {"a":1,"b":2}, key a finds the flag true and clears it, the value 1 only resets m_afterKey,
// and key b finds the flag false and adds the comma. At the top level the stack is empty and
// nothing is added.
void JsonWriter::separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_first.empty()) {
    if (!m_first.back()) {
      m_out += ',';
    }
    m_first.back() = false;
  }
}

JsonWriter &JsonWriter::beginObject() {
  // Must come before the push: the comma belongs to the enclosing container's count, not to the
  // new one's.
  separate();
  m_out += '{';
  m_first.push_back(true);
  return *this;
}

JsonWriter &JsonWriter::endObject() {
  m_out += '}';
  m_first.pop_back();
  wrote();
  return *this;
}

JsonWriter &JsonWriter::beginArray() {
  separate();
  m_out += '[';
  m_first.push_back(true);
  return *this;
}

JsonWriter &JsonWriter::endArray() {
  m_out += ']';
  m_first.pop_back();
  wrote();
  return *this;
}

JsonWriter &JsonWriter::key(const char *name) {
  separate();
  writeString(name);
  m_out.push_back(':');
  m_afterKey = true;
  return *this;
}

JsonWriter &JsonWriter::value(const QString &text) {
  separate();
  writeString(text);
  wrote();
  return *this;
}

void JsonWriter::writeByte(char c) {
  // Where char is signed, the UTF-8 byte 0xC3 is -61 and would pass for a control character
  // without this cast.
  const auto u = static_cast<unsigned char>(c);
  switch (c) {
  case '"': m_out += "\\\""; break;
  case '\\': m_out += "\\\\"; break;
  case '\n': m_out += "\\n"; break;
  case '\r': m_out += "\\r"; break;
  case '\t': m_out += "\\t"; break;
  default:
    if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      m_out += buf;
    } else {
      m_out += c;
    }
  }
}

void JsonWriter::writeString(const char *utf8) {
  m_out += '"';
  for (const char *c = utf8; *c; ++c) {
    writeByte(*c);
  }
  m_out += '"';
}

void JsonWriter::writeString(const QString &text) {
  // ASCII is copied a stretch at a time and escaped where it must be; other characters need
  // no escapes, since every character that has one is ASCII.
  m_out += '"';
  const QStringView all(text);
  const auto plain = [&](qsizetype i) {
    const char16_t u = all[i].unicode();
    return u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\';
  };
  for (qsizetype i = 0; i < all.size();) {
    if (plain(i)) {
      qsizetype j = i + 1;
      while (j < all.size() && plain(j)) {
        ++j;
      }
      // Grown once for the whole stretch and then filled, instead of appending character by
      // character.
      const size_t at = m_out.size();
      m_out.resize(at + static_cast<size_t>(j - i));
      for (qsizetype k = i; k < j; ++k) {
        m_out[at + static_cast<size_t>(k - i)] = static_cast<char>(all[k].unicode());
      }
      i = j;
      continue;
    }
    if (all[i].unicode() < 0x80) {
      writeByte(static_cast<char>(all[i].unicode()));
      ++i;
      continue;
    }
    const char16_t u = all[i].unicode();
    if (!QChar::isSurrogate(u)) {
      // Encoded here: a conversion of its own would cost an allocation a character.
      if (u < 0x800) {
        // Two bytes: U+00E9 gives C3 here and A9 from the shared last step.
        m_out += static_cast<char>(0xC0 | (u >> 6));
      } else {
        // Three bytes: U+2192 gives E2, then 86, and 92 from the shared last step.
        m_out += static_cast<char>(0xE0 | (u >> 12));
        m_out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      }
      m_out += static_cast<char>(0x80 | (u & 0x3F));
      ++i;
      continue;
    }
    // Surrogates, paired or not, are left to Qt's conversion, a stretch at a time.
    qsizetype j = i;
    // Taking the whole run keeps the two halves of a pair in the same conversion.
    while (j < all.size() && all[j].isSurrogate()) {
      ++j;
    }
    const QByteArray utf8 = all.sliced(i, j - i).toUtf8();
    m_out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    i = j;
  }
  m_out += '"';
}

// Without this overload a string literal would convert to bool in preference to QString and print
// as true.
JsonWriter &JsonWriter::value(const char *text) {
  separate();
  writeString(text);
  wrote();
  return *this;
}

JsonWriter &JsonWriter::value(double number) {
  // JSON has no form for NaN or infinity. This returns before separate() because null() calls it
  // itself.
  if (!std::isfinite(number)) {
    return null();
  }
  separate();
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, number);
  // to_chars adds no terminating zero, so the end pointer marks how much to append.
  m_out.append(buf, res.ptr);
  wrote();
  return *this;
}

JsonWriter &JsonWriter::value(long long number) {
  separate();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, number);
  m_out.append(buf, res.ptr);
  wrote();
  return *this;
}

JsonWriter &JsonWriter::value(bool flag) {
  separate();
  m_out += flag ? "true" : "false";
  wrote();
  return *this;
}

JsonWriter &JsonWriter::null() {
  separate();
  m_out += "null";
  wrote();
  return *this;
}

JsonWriter &JsonWriter::value(const std::optional<QString> &text) {
  return text ? value(*text) : null();
}

} // namespace tessaro::cli
