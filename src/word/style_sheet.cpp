/*
 * Reads the styles part into raw entries and document defaults, then resolves a style when it is
 * asked for. Resolving climbs the basedOn chain first and applies each style's own properties over
 * its parent's result on the way back. Results are kept in the sheet's cache, which locks around
 * each access, so a const sheet can be resolved from several threads.
 */
#include "word/style_sheet.h"

#include "core/limits.h"

namespace tessaro {
namespace {

ResolvedStyle resolveAt(const StyleSheet &sheet, const std::optional<QString> &id, int depth) {
  if (!id || depth > limits::STYLE_MAX_DEPTH) {
    return {};
  }
  const auto it = sheet.raw.constFind(*id);
  if (it == sheet.raw.cend()) {
    return {};
  }
  // The cache's lock is not held while a style is resolved, as the recursion below takes it again.
  // Two threads may therefore work out the same style, and the later put replaces the earlier
  // entry.
  if (std::optional<ResolvedStyle> hit = sheet.cache.find(*id)) {
    return *hit;
  }
  // Depth-bounded recursion: a basedOn cycle or an overlong chain is cut at the bound.
  const ResolvedStyle base = resolveAt(sheet, it->based, depth + 1);
  ResolvedStyle r{readPPr(it->pPr, base.p), readRPr(it->rPr, base.r)};
  sheet.cache.put(*id, r);
  return r;
}

} // namespace

// A mutex cannot be copied, so the copy gets its own and only the map is taken over, under the
// source's lock.
StyleCache::StyleCache(const StyleCache &other) {
  std::lock_guard lock(other.m_mutex);
  m_map = other.m_map;
}

StyleCache &StyleCache::operator=(const StyleCache &other) {
  // Self-assignment must be caught here, because the lock below would take the same mutex twice.
  // Locking both at once avoids a deadlock when two threads assign in opposite directions.
  if (this != &other) {
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_map = other.m_map;
  }
  return *this;
}

// Returns a copy rather than a pointer into the map, which another thread's put may rearrange once
// the lock is released.
std::optional<ResolvedStyle> StyleCache::find(const QString &id) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_map.constFind(id);
  if (it == m_map.cend()) {
    return std::nullopt;
  }
  return *it;
}

void StyleCache::put(const QString &id, const ResolvedStyle &style) const {
  std::lock_guard lock(m_mutex);
  m_map.insert(id, style);
}

StyleSheet parseStyles(const XmlDoc &part) {
  StyleSheet sheet;
  sheet.part = part;
  const pugi::xml_node defaults = part ? firstNamed(*part, "docDefaults", W) : pugi::xml_node();
  if (!defaults) {
    // Without document defaults text is set as a new document of Word 2007 and later sets it.
    sheet.dr.font = QStringLiteral("Calibri");
    // Sizes are in half-points: 22 is 11 points.
    sheet.dr.sz = 22;
  }
  if (!part) {
    return sheet;
  }
  // The current `dr` is passed as the base so that the fallback font and size set above carry over
  // when there are no document defaults.
  sheet.dr = readRPr(kid(kid(defaults, "rPrDefault"), "rPr"), sheet.dr);
  sheet.dp = readPPr(kid(kid(defaults, "pPrDefault"), "pPr"));
  for (pugi::xml_node s : allNamed(*part, "style", W)) {
    const std::optional<QString> id = attrText(wa(s, "styleId"));
    if (!id) {
      continue;
    }
    // The entry holds nodes of the parsed document, not copies, so they are valid only while
    // `sheet.part` keeps it alive. A repeated styleId replaces the earlier entry.
    sheet.raw.insert(
        *id, StyleEntry{attrText(wa(kid(s, "basedOn"), "val")), kid(s, "pPr"), kid(s, "rPr")});
    // The views compare the text; comparing the raw char pointers would compare addresses. If
    // several paragraph styles are marked default, the last one wins.
    if (std::string_view(wa(s, "default").value()) == "1" &&
        std::string_view(wa(s, "type").value()) == "paragraph") {
      sheet.defP = id;
    }
  }
  return sheet;
}

ResolvedStyle resolveStyle(const StyleSheet &sheet, const std::optional<QString> &id) {
  return resolveAt(sheet, id, 0);
}

} // namespace tessaro
