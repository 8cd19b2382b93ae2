/*
 * Stacks formatting records by writing the set fields of `top` into `under` and leaving the rest
 * of `under` alone. Levels must therefore be laid on from the weakest to the strongest, since the
 * last one to set a field wins. A field without a line here would be lost in stacking.
 */
#include "word/docx_props_overlay.h"

namespace tessaro {

namespace {

// A field set at the top level replaces the one below (std::optional or SharedOptional).
template <typename Field> void put(Field &under, const Field &top) {
  // Tests whether the field is set, not its value: bold set to false above still replaces bold set
  // to true below.
  if (top) {
    under = top;
  }
}

} // namespace

void overlay(ParaProps &under, const ParaProps &top) {
  put(under.jc, top.jc);
  put(under.indL, top.indL);
  put(under.indR, top.indR);
  put(under.hang, top.hang);
  put(under.first, top.first);
  put(under.before, top.before);
  put(under.after, top.after);
  put(under.line, top.line);
  put(under.lineRule, top.lineRule);
  put(under.beforeAuto, top.beforeAuto);
  put(under.afterAuto, top.afterAuto);
  put(under.contextualSpacing, top.contextualSpacing);
  put(under.style, top.style);
  put(under.bidi, top.bidi);
  // Borders are merged through their own overlay, since put would discard the lower set whole. No
  // lower set counts as an empty one.
  if (top.borders) {
    BorderSet set = under.borders.value_or(BorderSet{});
    overlay(set, *top.borders);
    under.borders = set;
  }
  put(under.shd, top.shd);
  put(under.ilvl, top.ilvl);
  put(under.numId, top.numId);
  put(under.pbb, top.pbb);
  // Tab stops are likewise merged with those below, not replaced.
  if (top.tabs) {
    under.tabs = mergeTabs(under.tabs.value_or(std::vector<TabStop>{}), *top.tabs);
  }
  put(under.keepNext, top.keepNext);
  put(under.keepLines, top.keepLines);
  put(under.widowControl, top.widowControl);
}

// Fields are independent: a top record with `sz` alone leaves `szCs` from below.
void overlay(RunProps &under, const RunProps &top) {
  put(under.b, top.b);
  put(under.i, top.i);
  put(under.strike, top.strike);
  put(under.dstrike, top.dstrike);
  put(under.caps, top.caps);
  put(under.smallCaps, top.smallCaps);
  put(under.vanish, top.vanish);
  put(under.u, top.u);
  put(under.uVal, top.uVal);
  put(under.uColor, top.uColor);
  put(under.shd, top.shd);
  put(under.sz, top.sz);
  put(under.color, top.color);
  put(under.va, top.va);
  put(under.hl, top.hl);
  put(under.font, top.font);
  put(under.fontTheme, top.fontTheme);
  put(under.position, top.position);
  put(under.spacing, top.spacing);
  put(under.scale, top.scale);
  put(under.rtl, top.rtl);
  put(under.csFont, top.csFont);
  put(under.szCs, top.szCs);
}

} // namespace tessaro
