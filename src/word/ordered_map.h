// A map from text keys that iterates in insertion order, as relationship maps and picture maps are
// walked in the order their parts list them.
#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace tessaro {

template <typename V> class OrderedMap {
public:
  // Sets the value under k; a key already present keeps its first place.
  void set(const QString &k, V v) {
    const auto it = m_index.constFind(k);
    if (it != m_index.cend()) {
      m_items[*it].second = std::move(v);
      return;
    }
    m_index.insert(k, m_items.size());
    m_items.emplace_back(k, std::move(v));
  }
  // The value under k, or nullptr.
  const V *find(const QString &k) const {
    const auto it = m_index.constFind(k);
    return it == m_index.cend() ? nullptr : &m_items[*it].second;
  }
  bool contains(const QString &k) const { return m_index.contains(k); }
  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  auto begin() const { return m_items.cbegin(); }
  auto end() const { return m_items.cend(); }

private:
  std::vector<std::pair<QString, V>> m_items;
  QHash<QString, std::size_t> m_index;
};

} // namespace tessaro
