// An optional value that the copies of a record share until one of them changes it: a large,
// rarely set field (a paragraph's six borders) costs a pointer where it is unset, and nothing
// more where it is copied, as properties are from a style to each of its paragraphs.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>

namespace tessaro {

template <typename T> class SharedOptional {
public:
  SharedOptional() = default;
  SharedOptional(std::nullopt_t) {}
  SharedOptional(T value) : m_value(std::make_shared<T>(std::move(value))) {}
  SharedOptional(const std::optional<T> &value)
      : m_value(value ? std::make_shared<T>(*value) : nullptr) {}

  explicit operator bool() const { return m_value != nullptr; }
  bool has_value() const { return m_value != nullptr; }
  const T &operator*() const { return *m_value; }
  const T *operator->() const { return m_value.get(); }
  // Changing the value through these gives this copy its own.
  T &operator*() { return own(); }
  T *operator->() { return &own(); }
  T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
  void reset() { m_value.reset(); }

  friend bool operator==(const SharedOptional &a, const SharedOptional &b) {
    return a.m_value == b.m_value || (a.m_value && b.m_value && *a.m_value == *b.m_value);
  }
  friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_value; }
  friend bool operator==(const SharedOptional &a, const std::optional<T> &b) {
    return a.m_value ? b && *a.m_value == *b : !b;
  }
  // Against a value, as std::optional compares: an unset one equals none.
  template <typename U>
    requires(!std::is_same_v<U, SharedOptional> && !std::is_same_v<U, std::nullopt_t> &&
             requires(const T &t, const U &u) { t == u; })
  friend bool operator==(const SharedOptional &a, const U &v) {
    return a.m_value && *a.m_value == v;
  }

private:
  T &own() {
    if (m_value.use_count() > 1) {
      m_value = std::make_shared<T>(*m_value);
    }
    return *m_value;
  }

  std::shared_ptr<T> m_value; // never changed while shared

};

} // namespace tessaro
