/*
 * Turns single WordprocessingML property elements into plain values. The readers that return an
 * optional leave it empty when the element is missing, so a caller can tell "not set" from "set to
 * the default" and let an earlier level stand. Lengths go through measure at 20 twips to the point
 * and are then clamped to MAX_TWIPS. The overlay function lays one level's margins over another's,
 * one side at a time.
 */
#include "word/table_props.h"

#include "word/xml_access.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tessaro {
namespace {

// Far past any page: widths and margins beyond it are not Word's.
constexpr double MAX_TWIPS = 31680; // 22 inches

} // namespace

std::optional<TableWidth> readWidth(pugi::xml_node w) {
  if (!w) {
    return std::nullopt;
  }
  const std::string_view type = wa(w, "type").value();
  const pugi::xml_attribute value = wa(w, "w");
  TableWidth out;
  if (type == "pct") {
    // Fiftieths of a percent, or a percentage written as "50%".
    const std::string_view text = value.value();
    // Only a bare number is in fiftieths: "2500" gives 50 and then 0.5, and "50%" gives 0.5 as
    // well.
    std::optional<double> v = num(std::string(text.substr(0, text.find('%'))).c_str());
    if (v && !text.ends_with('%')) {
      *v /= 50;
    }
    if (v && *v > 0) {
      out.unit = WidthUnit::Pct;
      out.v = std::min(*v, 100.0) / 100;
    }
  } else if (type == "dxa" || type.empty()) {
    if (const std::optional<double> v = measure(value, 20); v && *v > 0) {
      out.unit = WidthUnit::Twips;
      out.v = std::min(*v, MAX_TWIPS);
    }
  }
  return out;
}

std::optional<int> readIndent(pugi::xml_node ind) {
  const std::optional<double> v = measure(wa(ind, "w"), 20);
  if (!v || std::string_view(wa(ind, "type").value()) == "pct") {
    return std::nullopt;
  }
  return static_cast<int>(std::clamp(*v, -MAX_TWIPS, MAX_TWIPS));
}

CellMargins readMargins(pugi::xml_node mar) {
  CellMargins out;
  const auto side = [&](std::string_view name) -> std::optional<int> {
    const pugi::xml_node e = kid(mar, name);
    if (!e) {
      return std::nullopt;
    }
    const std::optional<double> v = measure(wa(e, "w"), 20);
    // A side that is present but unreadable counts as 0, and a negative one is raised to 0; only a
    // missing element leaves the side unset.
    return static_cast<int>(std::clamp(v.value_or(0), 0.0, MAX_TWIPS));
  };
  out.top = side("top");
  out.bottom = side("bottom");
  out.left = side("left");
  out.right = side("right");
  // Read after left and right, so start and end win when a file gives both.
  if (const std::optional<int> start = side("start")) {
    out.left = start;
  }
  if (const std::optional<int> end = side("end")) {
    out.right = end;
  }
  return out;
}

void overlay(CellMargins &base, const CellMargins &over) {
  for (auto side : {&CellMargins::top, &CellMargins::left, &CellMargins::bottom,
                    &CellMargins::right}) {
    if (over.*side) {
      base.*side = over.*side;
    }
  }
}

std::optional<CellAlign> readCellAlign(pugi::xml_node vAlign) {
  const std::string_view v = wa(vAlign, "val").value();
  if (v == "center") {
    return CellAlign::Center;
  }
  if (v == "bottom") {
    return CellAlign::Bottom;
  }
  // Any other value, or none at all, means Top as long as the element exists.
  return vAlign ? std::optional(CellAlign::Top) : std::nullopt;
}

std::optional<TableJc> readTableJc(pugi::xml_node jc) {
  const std::string_view v = wa(jc, "val").value();
  if (v == "center") {
    return TableJc::Center;
  }
  if (v == "right" || v == "end") {
    return TableJc::Right;
  }
  return jc ? std::optional(TableJc::Left) : std::nullopt;
}

} // namespace tessaro
