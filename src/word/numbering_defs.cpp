/*
 * Turns a package's numbering part into lookup tables and writes list numbers and bullets as text.
 * parseNumbering fills two maps, the level definitions by abstractNumId and the instances by
 * numId. An instance holds only the id of its abstract definition and its start overrides, so a
 * reader goes from numId to instance to level. The formatting functions keep no state and take the
 * number or the bullet text as given.
 */
#include "word/numbering_defs.h"

#include "core/limits.h"
#include "core/symbol_chars.h"

#include <array>
#include <utility>

namespace tessaro {
namespace {

std::optional<QString> valOf(pugi::xml_node e) { return attrText(wa(e, "val")); }

// The range is tested before the cast because converting a double that does not fit an int is
// undefined behaviour. Both bounds lie just inside the int range, and a fraction is cut toward
// zero.
std::optional<int> intOf(pugi::xml_attribute a) {
  const std::optional<double> v = num(a);
  if (!v || *v < -2e9 || *v > 2e9) {
    return std::nullopt;
  }
  return static_cast<int>(*v);
}

// Each value falls back to the default already in NumberingLevel, so a level with only a start
// still counts in decimal with a tab after it.
NumberingLevel readLevel(pugi::xml_node lvl) {
  NumberingLevel l;
  l.start = intOf(wa(kid(lvl, "start"), "val")).value_or(1);
  l.fmt = valOf(kid(lvl, "numFmt")).value_or(l.fmt);
  l.text = valOf(kid(lvl, "lvlText")).value_or(l.text);
  l.suff = valOf(kid(lvl, "suff")).value_or(l.suff);
  l.p = readPPr(kid(lvl, "pPr"));
  l.r = readRPr(kid(lvl, "rPr"));
  return l;
}

// Letters have no zero digit, so n is lowered by one before each division. For 28, 27 % 26 gives
// "b" and leaves 1, which then gives "a": "ab". 26 gives "z" and 27 "aa". Zero and negative
// numbers give an empty string.
QString letters(long long n, char a) {
  QString s;
  while (n > 0) {
    --n;
    s.prepend(QLatin1Char(static_cast<char>(a + n % 26)));
    n /= 26;
  }
  return s;
}

// Takes the largest value that still fits, again and again: 1994 becomes "m", "cm", "xc", "iv".
// The table must stay in descending order with the subtractive pairs in it, or 4 would come out as
// "iiii". Zero and negative numbers give an empty string.
QString roman(long long n, bool upper) {
  static constexpr std::array<std::pair<int, const char *>, 13> PAIRS{{{1000, "m"},
                                                                       {900, "cm"},
                                                                       {500, "d"},
                                                                       {400, "cd"},
                                                                       {100, "c"},
                                                                       {90, "xc"},
                                                                       {50, "l"},
                                                                       {40, "xl"},
                                                                       {10, "x"},
                                                                       {9, "ix"},
                                                                       {5, "v"},
                                                                       {4, "iv"},
                                                                       {1, "i"}}};
  QString s;
  for (const auto &[value, digits] : PAIRS) {
    for (; n >= value; n -= value) {
      s += QLatin1String(digits);
    }
  }
  return upper ? s.toUpper() : s;
}

} // namespace

NumberingDefs parseNumbering(const XmlDoc &part) {
  NumberingDefs defs;
  defs.part = part;
  if (!part) {
    return defs;
  }
  for (pugi::xml_node an : allNamed(*part, "abstractNum", W)) {
    std::map<int, NumberingLevel> levels;
    for (pugi::xml_node lvl : kids(an, "lvl")) {
      const std::optional<int> ilvl = intOf(wa(lvl, "ilvl"));
      if (ilvl && *ilvl >= 0) {
        // A level number that appears twice keeps its last definition.
        levels[*ilvl] = readLevel(lvl);
      }
    }
    if (const std::optional<QString> id = attrText(wa(an, "abstractNumId"))) {
      defs.abs.insert(*id, std::move(levels));
    }
  }
  for (pugi::xml_node n : allNamed(*part, "num", W)) {
    NumInstance inst;
    inst.abs = valOf(kid(n, "abstractNumId"));
    for (pugi::xml_node o : kids(n, "lvlOverride")) {
      const pugi::xml_node so = kid(o, "startOverride");
      const std::optional<int> ilvl = intOf(wa(o, "ilvl"));
      const std::optional<int> start = intOf(wa(so, "val"));
      // An override is recorded only when both its level and its start can be read, so a level
      // missing from `ov` means that no start was overridden there.
      if (so && ilvl && start) {
        inst.ov[*ilvl] = *start;
      }
    }
    if (const std::optional<QString> id = attrText(wa(n, "numId"))) {
      defs.nums.insert(*id, std::move(inst));
    }
  }
  return defs;
}

QString fmtNum(long long n, const QString &fmt) {
  if (fmt == u"lowerLetter" || fmt == u"upperLetter") {
    return letters(n, fmt == u"lowerLetter" ? 'a' : 'A');
  }
  if (fmt == u"lowerRoman" || fmt == u"upperRoman") {
    // Past the bound a label would be thousands of "m"s: such numbers are written in decimal.
    if (n > limits::ROMAN_MAX) {
      return QString::number(n);
    }
    return roman(n, fmt == u"upperRoman");
  }
  if (fmt == u"decimalZero") {
    // Pads to two digits without cutting longer numbers: 7 gives "07" and 100 stays "100".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
  }
  if (fmt == u"ordinal") {
    return QString::number(n) + QChar(0x00B0);
  }
  if (fmt == u"none") {
    return {};
  }
  return QString::number(n);
}

QString bulletChar(const QString &t) {
  if (t.isEmpty()) {
    return QStringLiteral("\u2022");
  }
  // Only the first character decides. Text that starts below 0xF000 is returned whole, while a
  // symbol code is replaced by a single character and whatever follows it is dropped. A code
  // without a mapping becomes the round bullet.
  const char16_t c = t.front().unicode();
  if (c < 0xF000) {
    return t;
  }
  return QString(QChar(symbolFontChar(c).value_or(u'\u2022')));
}

} // namespace tessaro
