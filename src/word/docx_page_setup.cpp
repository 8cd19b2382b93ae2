/*
 * Reads the page size and margins of a section, starting from the defaults of PageSetup and
 * replacing a field only when its attribute gives a usable length.
 */
#include "word/docx_page_setup.h"

#include "word/xml_access.h"

#include <cmath>
#include <limits>

namespace tessaro {

namespace {

constexpr double TWIPS_PER_POINT = 20;

// A length as written, or `fallback` when the attribute is missing or no whole twip count.
int twips(pugi::xml_node e, std::string_view name, int fallback) {
  const std::optional<double> v = measure(wa(e, name), TWIPS_PER_POINT);
  // The range is checked before the cast, because converting a double that does not fit into int
  // is undefined.
  if (!v || std::fabs(*v) > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(*v);
}

// `alt` is read only when `name` is missing altogether; a `name` that is present but unreadable
// gives `fallback`.
int twips(pugi::xml_node e, std::string_view name, std::string_view alt, int fallback) {
  return wa(e, name) ? twips(e, name, fallback) : twips(e, alt, fallback);
}

} // namespace

PageSetup readPageSetup(pugi::xml_node sect) {
  PageSetup page;
  if (const pugi::xml_node size = kid(sect, "pgSz")) {
    page.w = twips(size, "w", page.w);
    page.h = twips(size, "h", page.h);
  }
  if (const pugi::xml_node mar = kid(sect, "pgMar")) {
    // The sign of a top or bottom margin is dropped, so -1440 gives 1440.
    page.top = std::abs(twips(mar, "top", page.top));
    page.bottom = std::abs(twips(mar, "bottom", page.bottom));
    page.left = twips(mar, "left", "start", page.left);
    page.right = twips(mar, "right", "end", page.right);
    page.header = twips(mar, "header", page.header);
    page.footer = twips(mar, "footer", page.footer);
  }
  return page;
}

} // namespace tessaro
