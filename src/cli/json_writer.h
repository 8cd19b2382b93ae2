// A small streaming JSON writer that keeps members in the order they are written (QJsonObject
// sorts them) and prints numbers in the C locale with the shortest exact form.
#pragma once

#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::cli {

class JsonWriter {
public:
  // Collects the text for `str()`.
  JsonWriter() = default;
  // Writes the text to `stream` as it goes, holding only a small buffer: a report of a long
  // comparison is never held whole.
  explicit JsonWriter(FILE *stream);
  ~JsonWriter() { flush(); }
  JsonWriter(const JsonWriter &) = delete;
  JsonWriter &operator=(const JsonWriter &) = delete;

  // Hands what is buffered to the stream, when there is one.
  void flush();

  JsonWriter &beginObject();
  JsonWriter &endObject();
  JsonWriter &beginArray();
  JsonWriter &endArray();
  JsonWriter &key(const char *name);
  JsonWriter &value(const QString &text);
  JsonWriter &value(const char *text);
  JsonWriter &value(double number);
  JsonWriter &value(long long number);
  JsonWriter &value(int number) { return value(static_cast<long long>(number)); }
  JsonWriter &value(bool flag);
  JsonWriter &null();
  // Writes the text, or null when there is none.
  JsonWriter &value(const std::optional<QString> &text);

  template <typename T> JsonWriter &field(const char *name, const T &v) {
    key(name);
    return value(v);
  }

  const std::string &str() const { return m_out; }

private:
  void separate();
  void writeString(const QString &text);
  void writeString(const char *utf8);
  void writeByte(char c);
  void wrote();
  FILE *m_stream = nullptr;
  std::string m_out;
  std::vector<bool> m_first; // per open container: nothing written in it yet
  bool m_afterKey = false;
};

} // namespace tessaro::cli
