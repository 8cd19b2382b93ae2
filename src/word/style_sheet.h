// The style sheet of a Word package and style inheritance along basedOn chains.
#pragma once

#include "word/word_props.h"
#include "word/xml_access.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace tessaro {

struct StyleEntry {
  std::optional<QString> based; // w:basedOn
  pugi::xml_node pPr, rPr;      // the style's own properties; null when absent
};

struct ResolvedStyle {
  ParaProps p;
  RunProps r;
  friend bool operator==(const ResolvedStyle &, const ResolvedStyle &) = default;
};

// Resolved styles, filled as they are asked for. Safe to use from several threads, since two
// builds of one package's model may run at the same time.
class StyleCache {
public:
  StyleCache() = default;
  StyleCache(const StyleCache &other);
  StyleCache &operator=(const StyleCache &other);
  std::optional<ResolvedStyle> find(const QString &id) const;
  void put(const QString &id, const ResolvedStyle &style) const;

private:
  mutable std::mutex m_mutex;
  mutable QHash<QString, ResolvedStyle> m_map;
};

struct StyleSheet {
  XmlDoc part;  // the parsed styles part that `raw` points into; null when none
  ParaProps dp; // document defaults
  RunProps dr;
  QHash<QString, StyleEntry> raw;
  StyleCache cache;
  std::optional<QString> defP; // default paragraph style
};

// The sheet of a parsed styles part; an empty sheet for a null part. Without document defaults
// (or without the part) text defaults to Calibri at 11 points, as LibreOffice and Word set it.
StyleSheet parseStyles(const XmlDoc &part);

// The style with its whole basedOn chain applied (at most STYLE_MAX_DEPTH ancestors; a cycle is
// cut the same way). An unknown or absent id gives the empty style. Document defaults are not
// included.
ResolvedStyle resolveStyle(const StyleSheet &sheet, const std::optional<QString> &id);

} // namespace tessaro
