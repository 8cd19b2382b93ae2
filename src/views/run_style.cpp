/*
 * Turns the properties the file gives a run into the look the run is drawn with. Typeface and size
 * are set only where they differ from the paragraph's; everything else is read from the run alone.
 * Names of underlines and highlights go through fixed tables, and a name or colour that is not
 * recognised falls back to a default or leaves its field unset, so bad input never fails.
 */
#include "views/run_style.h"

#include "views/document_fonts.h"

namespace tessaro {

// Comparing with a default style covers every field, also those whose default is not zero, such as
// `scale` at 100.
bool RunStyle::empty() const { return *this == RunStyle{}; }

std::optional<QColor> highlightColor(const QString &name) {
  for (const Highlight &h : HL) {
    if (name == QStringView(h.name)) {
      return QColor::fromRgba(h.color);
    }
  }
  return std::nullopt;
}

std::optional<LinePattern> underlinePattern(const QString &val) {
  struct Kind {
    const char16_t *name;
    LinePattern pattern;
  };
  // The flags stand in the order heavy, doubled, wordsOnly, as LinePattern declares them;
  // reordering its fields would silently change this table.
  static const Kind KINDS[] = {
      {u"single", {Stroke::Solid, false, false, false}},
      {u"words", {Stroke::Solid, false, false, true}},
      {u"double", {Stroke::Solid, false, true, false}},
      {u"thick", {Stroke::Solid, true, false, false}},
      {u"dotted", {Stroke::Dotted, false, false, false}},
      {u"dottedHeavy", {Stroke::Dotted, true, false, false}},
      {u"dash", {Stroke::Dashed, false, false, false}},
      {u"dashedHeavy", {Stroke::Dashed, true, false, false}},
      {u"dashLong", {Stroke::LongDashed, false, false, false}},
      {u"dashLongHeavy", {Stroke::LongDashed, true, false, false}},
      {u"dotDash", {Stroke::DotDash, false, false, false}},
      {u"dashDotHeavy", {Stroke::DotDash, true, false, false}},
      {u"dotDotDash", {Stroke::DotDotDash, false, false, false}},
      {u"dashDotDotHeavy", {Stroke::DotDotDash, true, false, false}},
      {u"wave", {Stroke::Wavy, false, false, false}},
      {u"wavyHeavy", {Stroke::Wavy, true, false, false}},
      {u"wavyDouble", {Stroke::Wavy, false, true, false}},
  };
  for (const Kind &k : KINDS) {
    if (val == QStringView(k.name)) {
      return k.pattern;
    }
  }
  return std::nullopt;
}

RunStyle runCss(const RunProps &r, const RunProps &base) {
  RunStyle s;
  // Right-to-left runs are set in the complex-script typeface and size where those are given.
  const bool cs = r.rtl.value_or(false);
  // Without a complex-script value, a right-to-left run falls back to the ordinary one, for
  // typeface and size separately.
  const SharedOptional<QString> &face = cs && r.csFont ? r.csFont : r.font;
  const std::optional<int> &size = cs && r.szCs ? r.szCs : r.sz;
  if (face && face != base.font) {
    s.font = fontStack(*face);
  }
  // Sizes are in half-points, so 23 gives 11.5 pt; a size of 0 counts as not set.
  if (size && *size != 0 && size != base.sz) {
    s.pt = *size / 2.0;
  }
  s.bold = r.b.value_or(false);
  s.italic = r.i.value_or(false);
  if (r.u.value_or(false)) {
    // `u` alone decides whether there is a line, `uVal` only its form: a missing or unknown form
    // gives a plain single line.
    s.underline = underlinePattern(r.uVal.value_or(QString())).value_or(LinePattern{});
    if (r.uColor) {
      if (const QColor c = QColor::fromString(*r.uColor); c.isValid()) {
        s.underlineColor = c;
      }
    }
  }
  // A run with both strikes set gets the double one.
  if (r.dstrike.value_or(false)) {
    s.strike = LinePattern{Stroke::Solid, false, true, false};
  } else if (r.strike.value_or(false)) {
    s.strike = LinePattern{};
  }
  s.caps = r.caps.value_or(false);
  s.smallCaps = r.smallCaps.value_or(false);
  if (r.color) {
    const QColor c = QColor::fromString(*r.color);
    if (c.isValid()) {
      s.color = c;
    }
  }
  if (r.va == u"superscript") {
    s.shift = Shift::Super;
  } else if (r.va == u"subscript") {
    s.shift = Shift::Sub;
  }
  // Half-points: -3 lowers the baseline by 1.5 pt. The spacing below is in twentieths of a point,
  // so 30 adds 1.5 pt.
  s.raise = r.position.value_or(0) / 2.0;
  s.letterSpacing = r.spacing.value_or(0) / 20.0;
  s.scale = r.scale.value_or(100);
  // A name that HL lacks, such as black, leaves the background unset, and the shading then gets
  // its turn.
  if (r.hl) {
    s.background = highlightColor(*r.hl);
  }
  // Shading lies under the highlight: a highlighted run shows its highlight.
  if (!s.background && r.shd) {
    if (const QColor c = QColor::fromString(*r.shd); c.isValid()) {
      s.background = c;
    }
  }
  return s;
}

} // namespace tessaro
