/*
 * Lays the children of a paragraph or run property element over a record from a lower level of
 * formatting. readPPr and readRPr take that record by value, change the fields the element speaks
 * for and return it, so calling them from the base level upwards yields the combined formatting.
 * The small helpers settle what a missing or unreadable value does, which differs by field: it may
 * leave the field alone, zero it or clear it. Tab stops and borders are merged with what the
 * record holds rather than replaced whole.
 */
#include "word/word_props.h"

#include "word/xml_access.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// Scales for measure, which multiplies only values written with a unit and takes a bare number as
// already converted. A font size of "12pt" becomes 24 half-points, and "24" stays 24.
constexpr double TWIPS_PER_POINT = 20;
constexpr double HALF_POINTS_PER_POINT = 2;

// Twips and half-points as integers; values far beyond any page are clamped, not wrapped.
int toInt(double v) {
  constexpr double BOUND = 1e9;
  // The clamp must come before the conversion, since lround and the cast give no dependable result
  // for a value out of range. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int>(std::lround(std::fmax(-BOUND, std::fmin(BOUND, v))));
}

// A length attribute that exists: its twips, or 0 when it is not a measure.
void readLength(pugi::xml_attribute a, std::optional<int> &field) {
  if (a) {
    field = toInt(measure(a, TWIPS_PER_POINT).value_or(0));
  }
}

std::optional<QString> nonEmptyVal(pugi::xml_node e, const char *except = nullptr) {
  const pugi::xml_attribute v = wa(e, "val");
  const std::string_view s = v.value();
  if (!v || s.empty() || (except && s == except)) {
    return std::nullopt;
  }
  return qs(v.value());
}

void readToggle(pugi::xml_node e, std::string_view name, std::optional<bool> &field) {
  // An absent element keeps the inherited value, while one switched off, such as w:b with val "0",
  // stores false and so overrides an inherited true.
  if (pugi::xml_node t = kid(e, name)) {
    field = on(t);
  }
}

// An on/off attribute ("1", "true", "on"; anything else is off).
void readFlag(pugi::xml_attribute a, std::optional<bool> &field) {
  if (a) {
    const std::string_view v = a.value();
    field = v == "1" || v == "true" || v == "on";
  }
}

// An integer w:val, clamped; a value that is not a number leaves the field as it was.
void readNumber(pugi::xml_node e, double perPoint, std::optional<int> &field) {
  if (const std::optional<double> v = measure(wa(e, "val"), perPoint)) {
    field = toInt(*v);
  }
}

} // namespace

std::optional<QString> shadingFill(pugi::xml_node shd) {
  const std::string_view fill = wa(shd, "fill").value();
  if (fill.size() != 6) {
    return std::nullopt; // "auto", or nothing Word would write
  }
  return QLatin1Char('#') + QString::fromLatin1(fill.data(), 6);
}

TabAlign tabAlign(std::string_view val) {
  if (val == "center") {
    return TabAlign::Center;
  }
  if (val == "right" || val == "end") {
    return TabAlign::Right;
  }
  if (val == "decimal") {
    return TabAlign::Decimal;
  }
  if (val == "bar") {
    return TabAlign::Bar;
  }
  if (val == "clear") {
    return TabAlign::Clear;
  }
  // "left", "start" and any value not listed above end up here.
  return TabAlign::Left;
}

TabLeader tabLeader(std::string_view val) {
  if (val == "dot") {
    return TabLeader::Dot;
  }
  if (val == "hyphen") {
    return TabLeader::Hyphen;
  }
  if (val == "underscore") {
    return TabLeader::Underscore;
  }
  if (val == "middleDot") {
    return TabLeader::MiddleDot;
  }
  if (val == "heavy") {
    return TabLeader::Heavy;
  }
  return TabLeader::None;
}

std::vector<TabStop> mergeTabs(std::vector<TabStop> under, const std::vector<TabStop> &top) {
  for (const TabStop &t : top) {
    // Removing the old stop before adding the new one keeps `top` to one stop per position, the
    // later of two at the same place winning. A Clear stop is added like any other: over stops at
    // 720 and 1440, a Clear at 720 leaves the Clear at 720 and the stop at 1440.
    std::erase_if(under, [&](const TabStop &u) { return u.pos == t.pos; });
    under.push_back(t);
  }
  std::stable_sort(under.begin(), under.end(),
                   [](const TabStop &a, const TabStop &b) { return a.pos < b.pos; });
  return under;
}

ParaProps readPPr(pugi::xml_node e, ParaProps o) {
  if (!e) {
    return o;
  }
  if (pugi::xml_attribute jc = wa(kid(e, "jc"), "val")) {
    o.jc = qs(jc.value());
  }
  if (pugi::xml_node ind = kid(e, "ind")) {
    const pugi::xml_attribute left = wa(ind, "left");
    // "left" wins over "start" when both are written; with neither, the inherited indent stays.
    readLength(left ? left : wa(ind, "start"), o.indL);
    const pugi::xml_attribute right = wa(ind, "right");
    readLength(right ? right : wa(ind, "end"), o.indR);
    if (pugi::xml_attribute hanging = wa(ind, "hanging")) {
      readLength(hanging, o.hang);
      // A hanging and a first-line indent exclude each other, so setting one zeroes the other.
      // Over an inherited first of 720, a hanging of 360 gives hang 360 and first 0; without the
      // reset both would remain set. When an element carries both attributes, hanging wins.
      o.first = 0;
    } else if (pugi::xml_attribute first = wa(ind, "firstLine")) {
      readLength(first, o.first);
      o.hang = 0;
    }
  }
  if (pugi::xml_node sp = kid(e, "spacing")) {
    readLength(wa(sp, "before"), o.before);
    readLength(wa(sp, "after"), o.after);
    readLength(wa(sp, "line"), o.line);
    if (pugi::xml_attribute rule = wa(sp, "lineRule")) {
      o.lineRule = qs(rule.value());
    }
    readFlag(wa(sp, "beforeAutospacing"), o.beforeAuto);
    readFlag(wa(sp, "afterAutospacing"), o.afterAuto);
  }
  readToggle(e, "contextualSpacing", o.contextualSpacing);
  // Must be read before the borders: readBorders below is given the direction, which comes from
  // this element or else from the record passed in.
  readToggle(e, "bidi", o.bidi);
  if (pugi::xml_node pBdr = kid(e, "pBdr")) {
    // Starts from the borders already in the record, not from an empty set, so the new ones are
    // laid over them.
    BorderSet set = o.borders.value_or(BorderSet{});
    overlay(set, readBorders(pBdr, o.bidi.value_or(false)));
    if (std::optional<Border> between = readBorder(kid(pBdr, "between"))) {
      set.insideH = between; // the line between paragraphs framed together
    }
    o.borders = set;
  }
  if (pugi::xml_node shd = kid(e, "shd")) {
    // A w:shd that is present settles the fill, so "auto" clears an inherited colour.
    o.shd = shadingFill(shd);
  }
  if (pugi::xml_attribute style = wa(kid(e, "pStyle"), "val")) {
    o.style = qs(style.value());
  }
  // Level and list id are set independently, so a paragraph can change its level and keep the list
  // its style named. A missing w:numPr yields null nodes and attributes all the way down and
  // changes neither.
  const pugi::xml_node numPr = kid(e, "numPr");
  if (const std::optional<double> ilvl = num(wa(kid(numPr, "ilvl"), "val"))) {
    o.ilvl = toInt(*ilvl);
  }
  if (pugi::xml_attribute numId = wa(kid(numPr, "numId"), "val")) {
    o.numId = qs(numId.value());
  }
  readToggle(e, "pageBreakBefore", o.pbb);
  readToggle(e, "keepNext", o.keepNext);
  readToggle(e, "keepLines", o.keepLines);
  readToggle(e, "widowControl", o.widowControl);
  if (pugi::xml_node tabs = kid(e, "tabs")) {
    std::vector<TabStop> top;
    for (pugi::xml_node t = tabs.first_child(); t; t = t.next_sibling()) {
      const std::optional<double> pos = measure(wa(t, "pos"), TWIPS_PER_POINT);
      // mergeTabs matches stops by position, so a tab without a readable one is of no use and is
      // dropped.
      if (localName(t) != "tab" || !pos) {
        continue;
      }
      top.push_back({toInt(*pos), tabAlign(wa(t, "val").value()), tabLeader(wa(t, "leader").value())});
    }
    o.tabs = mergeTabs(o.tabs.value_or(std::vector<TabStop>{}), top);
  }
  return o;
}

RunProps readRPr(pugi::xml_node e, RunProps o) {
  if (!e) {
    return o;
  }
  readToggle(e, "b", o.b);
  readToggle(e, "i", o.i);
  readToggle(e, "strike", o.strike);
  readToggle(e, "dstrike", o.dstrike);
  readToggle(e, "caps", o.caps);
  readToggle(e, "smallCaps", o.smallCaps);
  readToggle(e, "vanish", o.vanish);
  if (pugi::xml_node u = kid(e, "u")) {
    const pugi::xml_attribute v = wa(u, "val");
    // On only for a val other than "none"; uVal keeps the text as written, "none" included.
    o.u = v && std::string_view(v.value()) != "none";
    o.uVal = attrText(v);
    const pugi::xml_attribute color = wa(u, "color");
    if (color && std::string_view(color.value()) != "auto" && *color.value()) {
      o.uColor = QLatin1Char('#') + qs(color.value());
    } else {
      // An underline that names no colour, or "auto", must not keep the colour of an underline set
      // at a lower level.
      o.uColor.reset();
    }
  }
  if (pugi::xml_node shd = kid(e, "shd")) {
    o.shd = shadingFill(shd);
  }
  if (pugi::xml_node sz = kid(e, "sz")) {
    const std::optional<double> v = measure(wa(sz, "val"), HALF_POINTS_PER_POINT);
    // An unreadable size clears the field here, whereas readNumber, used for position, spacing and
    // szCs, keeps the old value.
    o.sz = v ? std::optional<int>(toInt(*v)) : std::nullopt;
  }
  if (const std::optional<QString> c = nonEmptyVal(kid(e, "color"), "auto")) {
    o.color = QLatin1Char('#') + *c;
  }
  if (pugi::xml_node va = kid(e, "vertAlign")) {
    o.va = attrText(wa(va, "val"));
  }
  if (const std::optional<QString> hl = nonEmptyVal(kid(e, "highlight"), "none")) {
    o.hl = hl;
  }
  readNumber(kid(e, "position"), HALF_POINTS_PER_POINT, o.position);
  readNumber(kid(e, "spacing"), TWIPS_PER_POINT, o.spacing);
  readToggle(e, "rtl", o.rtl);
  readNumber(kid(e, "szCs"), HALF_POINTS_PER_POINT, o.szCs);
  if (const std::string_view cs = wa(kid(e, "rFonts"), "cs").value(); !cs.empty()) {
    o.csFont = QString::fromUtf8(cs);
  }
  if (const std::optional<double> w = num(wa(kid(e, "w"), "val"))) {
    // toInt rounds and bounds the number before the clamp: 99.6 gives 100, 0 gives 1 and 900 gives
    // 600.
    o.scale = std::clamp(toInt(*w), 1, 600);
  }
  if (pugi::xml_node rf = kid(e, "rFonts")) {
    const std::string_view ascii = wa(rf, "ascii").value();
    const std::string_view hAnsi = wa(rf, "hAnsi").value();
    const std::string_view theme = wa(rf, "asciiTheme").value();
    if (!ascii.empty() || !hAnsi.empty()) {
      // hAnsi stands in only when ascii is missing or empty.
      o.font = QString::fromUtf8(ascii.empty() ? hAnsi : ascii);
    } else if (!theme.empty()) {
      o.fontTheme = QString::fromUtf8(theme);
    }
  }
  return o;
}

} // namespace tessaro
