/*
 * Turns the hunks of a comparison, which count in tokens, into marks at character offsets of one
 * side's text. A hunk that has tokens on this side becomes a range; one that has none becomes a
 * caret after the token before it. In redline form the caret also carries the original's removed
 * text. Both lists are sorted at the end, so the loop may add marks in hunk order.
 */
#include "views/side_marks.h"

#include <algorithm>

namespace tessaro {
namespace {

// Offsets of the side's tokens, safe at the edges: the end of token -1 is offset 0.
int tokenStart(const TokenList &tk, int t) {
  // A token past the end starts where the last one ends, so a hunk at the very end of the text
  // still gets a valid offset.
  if (t < 0 || t >= tk.n) {
    return t <= 0 ? 0 : (tk.n > 0 ? tk.e[static_cast<size_t>(tk.n - 1)] : 0);
  }
  return tk.s[static_cast<size_t>(t)];
}

int tokenEnd(const TokenList &tk, int t) {
  if (t < 0 || tk.n == 0) {
    return 0;
  }
  return tk.e[static_cast<size_t>(std::min(t, tk.n - 1))];
}

} // namespace

QString removedText(const Hunk &h, const DocumentModel &original) {
  const TokenList &tk = original.tk;
  // Takes the white space after the removed text when new text follows it or nothing stands before
  // it, else the white space before. With words as tokens, dropping "two" from "one two three"
  // gives " two", drawn after "one"; dropping "one" gives "one ".
  const bool beforeNew = h.b1 > h.b0 || h.b0 == 0;
  const int start = beforeNew || h.a0 == 0 ? tokenStart(tk, h.a0) : tokenEnd(tk, h.a0 - 1);
  const int end = beforeNew && h.a1 < tk.n ? tokenStart(tk, h.a1) : tokenEnd(tk, h.a1 - 1);
  if (end <= start) {
    return {};
  }
  return original.text.mid(start, end - start);
}

SideMarks sideMarks(const ComparisonResult &result, const DocumentModel &original,
                    const DocumentModel &revised, int sideIdx, bool redline) {
  const DocumentModel &side = sideIdx == 0 ? original : revised;
  const TokenList &tk = side.tk;
  const bool bothPdf = original.kind == DocKind::Pdf && revised.kind == DocKind::Pdf;
  SideMarks out;
  for (const Hunk &h : result.hunks) {
    const int t0 = sideIdx == 0 ? h.a0 : h.b0;
    const int t1 = sideIdx == 0 ? h.a1 : h.b1;
    if (h.vis) {
      // A hunk with `vis` never gets a range, only a caret on the side opposite its own, and not
      // even that between two PDFs.
      if (h.vis->side != sideIdx && !bothPdf) {
        out.carets.push_back({tokenEnd(tk, t0 - 1), h.id,
                              h.vis->side == 1 ? MarkClass::New : MarkClass::Old, std::nullopt});
      }
      continue;
    }
    const bool move = h.type == HunkType::Move;
    const MarkClass cls = move ? MarkClass::Move : sideIdx == 1 ? MarkClass::New : MarkClass::Old;
    if (t1 > t0) {
      out.ranges.push_back({tokenStart(tk, t0), tokenEnd(tk, t1 - 1), h.id, cls});
    }
    // The removed text goes in front of the new text that replaces it, and this caret takes the
    // place of the plain one. Moves are left out, as their text is not gone.
    if (redline && !move && h.a1 > h.a0) {
      const int pos = t1 > t0 ? tokenStart(tk, t0) : tokenEnd(tk, t0 - 1);
      out.carets.push_back({pos, h.id, MarkClass::Old, removedText(h, original)});
    } else if (t1 <= t0) {
      // The caret takes the other side's class, since the text it stands for exists only there.
      const MarkClass caret = move           ? MarkClass::Move
                              : sideIdx == 1 ? MarkClass::Old
                                             : MarkClass::New;
      out.carets.push_back({tokenEnd(tk, t0 - 1), h.id, caret, std::nullopt});
    }
  }
  std::stable_sort(out.ranges.begin(), out.ranges.end(),
                   [](const MarkRange &a, const MarkRange &b) { return a.s < b.s; });
  std::stable_sort(out.carets.begin(), out.carets.end(),
                   [](const MarkCaret &a, const MarkCaret &b) { return a.pos < b.pos; });
  return out;
}

} // namespace tessaro
