/*
 * Reduces a run's properties to what must be drawn differently from its paragraph. Font and size
 * are kept only where they differ from the paragraph's; the switches, colour, shift and highlight
 * are read from the run alone, and a highlight name missing from the table leaves no background.
 */
#include "views/run_style.h"

#include "views/document_fonts.h"

namespace tessaro {

bool RunStyle::empty() const { return *this == RunStyle{}; }

std::optional<QColor> highlightColor(const QString &name) {
  for (const Highlight &h : HL) {
    if (name == QStringView(h.name)) {
      return QColor::fromRgba(h.color);
    }
  }
  return std::nullopt;
}

RunStyle runCss(const RunProps &r, const RunProps &base) {
  RunStyle s;
  if (r.font && r.font != base.font) {
    s.font = fontStack(*r.font);
  }
  // The size counts half points, so 21 becomes 10.5 pt; a zero is treated as unset.
  if (r.sz && *r.sz != 0 && r.sz != base.sz) {
    s.pt = *r.sz / 2.0;
  }
  s.bold = r.b.value_or(false);
  s.italic = r.i.value_or(false);
  s.underline = r.u.value_or(false);
  s.strike = r.strike.value_or(false) || r.dstrike.value_or(false);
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
  if (r.hl) {
    s.background = highlightColor(*r.hl);
  }
  return s;
}

} // namespace tessaro
