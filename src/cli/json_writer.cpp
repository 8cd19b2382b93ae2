/*
 * Builds JSON text piece by piece in one string, with a stack that remembers for each open
 * container whether it is still empty. Every value, key and opening bracket first passes through
 * separate, which alone decides on commas. Nesting isn't checked: the caller must pair each begin
 * with its end and follow each key with one value.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaro::cli {

void JsonWriter::separate() {
  // A value right after its key takes no comma. Writing a:1 then b:2 gives {"a":1,"b":2}: the
  // comma comes from the second key, not from the values.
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
  separate();
  m_out += '{';
  m_first.push_back(true);
  return *this;
}

JsonWriter &JsonWriter::endObject() {
  m_out += '}';
  m_first.pop_back();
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
  return *this;
}

JsonWriter &JsonWriter::key(const char *name) {
  separate();
  writeString(QString::fromUtf8(name));
  m_out += ':';
  m_afterKey = true;
  return *this;
}

JsonWriter &JsonWriter::value(const QString &text) {
  separate();
  writeString(text);
  return *this;
}

void JsonWriter::writeString(const QString &text) {
  m_out += '"';
  // The loop runs over UTF-8 bytes. The unsigned copy matters where char is signed: bytes from
  // 0x80 up would be negative and be escaped as control characters.
  for (const char c : text.toStdString()) {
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
  m_out += '"';
}

// Without this overload a string literal would convert to bool and be written as true.
JsonWriter &JsonWriter::value(const char *text) { return value(QString::fromUtf8(text)); }

JsonWriter &JsonWriter::value(double number) {
  // JSON has no NaN or infinity. This returns before separate, because null calls it itself.
  if (!std::isfinite(number)) {
    return null();
  }
  separate();
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, number);
  m_out.append(buf, res.ptr);
  return *this;
}

JsonWriter &JsonWriter::value(long long number) {
  separate();
  m_out += std::to_string(number);
  return *this;
}

JsonWriter &JsonWriter::value(bool flag) {
  separate();
  m_out += flag ? "true" : "false";
  return *this;
}

JsonWriter &JsonWriter::null() {
  separate();
  m_out += "null";
  return *this;
}

JsonWriter &JsonWriter::value(const std::optional<QString> &text) {
  return text ? value(*text) : null();
}

} // namespace tessaro::cli
