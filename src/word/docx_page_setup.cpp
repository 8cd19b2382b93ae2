/*
 * Turns a section's properties element into a page size with margins, and into a section with its
 * start, columns and first page number. readSection builds on readPageSetup, and both begin from
 * default records and overwrite just what the element gives, so a missing child or unreadable
 * length leaves the default standing.
 */
#include "word/docx_page_setup.h"

#include "word/xml_access.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

constexpr double TWIPS_PER_POINT = 20;
constexpr int MAX_COLUMNS = 45;            // as many as Word offers
constexpr int MAX_PAGE_TWIPS = 31680 * 2;  // lengths past any paper are cut to it

// A length as written, or `fallback` when the attribute is missing or no whole twip count.
int twips(pugi::xml_node e, std::string_view name, int fallback) {
  const std::optional<double> v = measure(wa(e, name), TWIPS_PER_POINT);
  // The limit holds for both signs, so the cast is defined and std::abs on a result cannot
  // overflow.
  if (!v || std::fabs(*v) > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(*v);
}

// Presence decides, not validity: an unreadable `name` gives the fallback, without a look at
// `alt`.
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
    // A negative top or bottom margin keeps just its distance; left and right keep their sign.
    page.top = std::abs(twips(mar, "top", page.top));
    page.bottom = std::abs(twips(mar, "bottom", page.bottom));
    page.left = twips(mar, "left", "start", page.left);
    page.right = twips(mar, "right", "end", page.right);
    page.header = twips(mar, "header", page.header);
    page.footer = twips(mar, "footer", page.footer);
  }
  return page;
}

Section readSection(pugi::xml_node sect) {
  Section s;
  s.page = readPageSetup(sect);
  const std::string_view type = wa(kid(sect, "type"), "val").value();
  if (type == "continuous") {
    s.start = SectionStart::Continuous;
  } else if (type == "oddPage") {
    s.start = SectionStart::OddPage;
  } else if (type == "evenPage") {
    s.start = SectionStart::EvenPage;
  } else if (type == "nextColumn") {
    s.start = SectionStart::NextColumn;
  }
  if (const pugi::xml_node cols = kid(sect, "cols")) {
    const std::optional<double> n = num(wa(cols, "num"));
    // Capped before the cast: 60 gives 45, 2.7 gives 2, and 0 or no number gives 1.
    s.columns.count = n && *n >= 1 ? static_cast<int>(std::min(*n, double{MAX_COLUMNS})) : 1;
    s.columns.space = std::clamp(twips(cols, "space", s.columns.space), 0, MAX_PAGE_TWIPS);
    s.columns.separator = on(kid(cols, "sep")) || std::string_view(wa(cols, "sep").value()) == "1";
    if (const pugi::xml_attribute eq = wa(cols, "equalWidth");
        eq && (std::string_view(eq.value()) == "0" || std::string_view(eq.value()) == "false")) {
      for (const pugi::xml_node col : kids(cols, "col")) {
        if (s.columns.widths.size() < size_t{MAX_COLUMNS}) {
          s.columns.widths.emplace_back(std::clamp(twips(col, "w", 0), 0, MAX_PAGE_TWIPS),
                                        std::clamp(twips(col, "space", 0), 0, MAX_PAGE_TWIPS));
        }
      }
      // The listed columns overrule w:num; with none listed, the count read above stays.
      if (!s.columns.widths.empty()) {
        s.columns.count = static_cast<int>(s.columns.widths.size());
      }
    }
  }
  // 0 is a valid first page number; a negative one, or a million and more, is ignored.
  if (const std::optional<double> start = num(wa(kid(sect, "pgNumType"), "start"));
      start && *start >= 0 && *start < 1e6) {
    s.pageStart = static_cast<int>(*start);
  }
  return s;
}

} // namespace tessaro
