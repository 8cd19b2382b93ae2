// A small streaming JSON writer that keeps members in the order they are written (QJsonObject
// sorts them) and prints numbers in the C locale with the shortest exact form.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessaro::cli {

class JsonWriter {
public:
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
  std::string m_out;
  std::vector<bool> m_first; // per open container: nothing written in it yet
  bool m_afterKey = false;
};

} // namespace tessaro::cli
