/*
 * Turns token hunks into a plan of edits without touching the tree. Insertions become flags per
 * character of the new text. Each removal becomes a stretch of old text tied to an offset in one
 * text element, or, where whole lines went, paragraphs to add beside that element's paragraph. The
 * flags and the list of text elements have to exist before removals are placed, because placing
 * them searches that list and writes into vectors sized by it.
 */
#include "export/revision_plan.h"

#include "core/tokenizer.h"
#include "export/real_text.h"
#include "word/xml_access.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace tessaro {
namespace {

bool isSpace(QChar c) { return isTokenSpace(c.unicode()); }

bool blank(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return isSpace(c); });
}

// Takes the nearest enclosing paragraph, so text in a text box belongs to the box's paragraph and
// not to the one holding the box.
pugi::xml_node paragraphOf(pugi::xml_node el) {
  for (pugi::xml_node up = el.parent(); up; up = up.parent()) {
    if (isNs(up, W, "p")) {
      return up;
    }
  }
  return {};
}

struct Anchor {
  int text = 0; // index into RevisionPlan::texts
  int at = 0;
};

// Good for one call of plan(), which moves the result out.
class Planner {
public:
  Planner(const DocumentModel &a, const DocumentModel &b, const std::vector<MarkPiece> &pieces)
      : m_a(a), m_b(b), m_pieces(pieces), m_realA(realChars(a)) {}

  RevisionPlan plan(const std::vector<Hunk> &hunks) {
    flagInsertions(hunks);
    collectTextElements();
    for (const Hunk &h : hunks) {
      if (h.a1 > h.a0) {
        removal(h);
      }
    }
    return std::move(m_plan);
  }

private:
  int sA(int i) const { return m_a.tk.s[static_cast<size_t>(i)]; }
  int eA(int i) const { return m_a.tk.e[static_cast<size_t>(i)]; }
  int sB(int i) const {
    // An index equal to the token count is allowed and means the end of the text, as for a removal
    // behind the last token.
    return i < m_b.tk.n ? m_b.tk.s[static_cast<size_t>(i)] : static_cast<int>(m_b.text.size());
  }
  int eB(int i) const { return m_b.tk.e[static_cast<size_t>(i)]; }
  const MarkPiece &piece(int text) const {
    return m_pieces[static_cast<size_t>(m_plan.texts[static_cast<size_t>(text)].piece)];
  }

  void flagInsertions(const std::vector<Hunk> &hunks) {
    // The extra entry lets a flag be read at the very end of the text, where an empty piece may
    // start.
    m_plan.insB.assign(static_cast<size_t>(m_b.text.size()) + 1, 0);
    for (const Hunk &h : hunks) {
      if (h.b1 > h.b0) {
        // Spaces between the tokens of a hunk are flagged, those around it are not. In "one two
        // three" with tokens 1 and 2 inserted, characters 4 to 12 are set.
        std::fill(m_plan.insB.begin() + sB(h.b0), m_plan.insB.begin() + eB(h.b1 - 1), 1);
      }
    }
  }

  void collectTextElements() {
    std::unordered_map<const void *, int> paraIndex;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
      if (!isTextElement(m_pieces[i].el)) {
        continue;
      }
      const pugi::xml_node p = paragraphOf(m_pieces[i].el);
      // A paragraph already known keeps its index; the size passed here counts only when it is
      // new.
      auto [it, added] = paraIndex.emplace(p.internal_object(), static_cast<int>(m_plan.paras.size()));
      if (added) {
        m_plan.paras.push_back(p);
        m_plan.paraTexts.emplace_back();
      }
      m_plan.paraTexts[static_cast<size_t>(it->second)].push_back(static_cast<int>(m_plan.texts.size()));
      m_plan.texts.push_back({static_cast<int>(i), it->second});
    }
    m_plan.deletions.resize(m_plan.texts.size());
    m_plan.paraHasDeletion.assign(m_plan.paras.size(), 0);
  }

  // Whether the paragraph of `anchor` has no non-blank text before (or at and after) its offset.
  bool blankBefore(const Anchor &anchor) const {
    for (int t : m_plan.paraTexts[static_cast<size_t>(m_plan.texts[static_cast<size_t>(anchor.text)].para)]) {
      const MarkPiece &p = piece(t);
      if (p.s < anchor.at && !blank(QStringView(m_b.text).mid(p.s, std::min(p.e, anchor.at) - p.s))) {
        return false;
      }
    }
    return true;
  }
  bool blankAfter(const Anchor &anchor) const {
    for (int t : m_plan.paraTexts[static_cast<size_t>(m_plan.texts[static_cast<size_t>(anchor.text)].para)]) {
      const MarkPiece &p = piece(t);
      const int from = std::max(p.s, anchor.at);
      if (p.e > anchor.at && !blank(QStringView(m_b.text).mid(from, p.e - from))) {
        return false;
      }
    }
    return true;
  }

  // Picks the text element for an offset. With elements at 0 to 5 and 5 to 9, offset 5 goes to the
  // end of the first when `after` is set and to the start of the second when it is not. The result
  // is empty only when there are no text elements.
  std::optional<Anchor> anchor(int at, bool after) const {
    const int n = static_cast<int>(m_plan.texts.size());
    // Text elements are in text order and do not overlap: the last one starting before `at`
    // (or at it) is the only one that can contain it.
    const auto lastStartingBefore = [&](bool orAt) {
      int lo = 0, hi = n; // first index whose start is past the bound
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int s = piece(mid).s;
        if (s < at || (orAt && s == at)) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo - 1;
    };
    const int c = lastStartingBefore(!after);
    if (c >= 0) {
      const MarkPiece &p = piece(c);
      if (after ? at <= p.e : at < p.e) {
        return Anchor{c, at};
      }
    }
    const int next = lastStartingBefore(false) + 1; // first with s >= at
    int prev = next - 1;                           // last with e <= at
    while (prev >= 0 && piece(prev).e > at) {
      --prev;
    }
    // The offset lies in no text element. The following one is preferred, or the preceding one
    // with `after`, and the offset moves to its nearer edge so that it stays within the element.
    if (next < n && (!after || prev < 0)) {
      return Anchor{next, piece(next).s};
    }
    if (prev >= 0) {
      return Anchor{prev, piece(prev).e};
    }
    return std::nullopt;
  }

  void removal(const Hunk &h) {
    // A pure removal behind some kept token follows that token and takes the space before it
    // along. From "one two three" to "one three", `at` is 3, `x` is 3 and `y` is 7, so " two" is
    // written after "one". Replacements, and removals at the start, go before the new token
    // instead.
    const bool after = !(h.b1 > h.b0 || h.b0 == 0);
    const int at = after ? eB(h.b0 - 1) : sB(h.b0);
    const int x = after && h.a0 > 0 ? eA(h.a0 - 1) : sA(h.a0);
    // With no token in front, the space behind is taken: from "one two" to "two", `y` is 4 and the
    // removed text is "one ".
    const bool leading = h.b0 == 0 && h.b1 == 0 && h.a1 < m_a.tk.n;
    const int y = leading ? sA(h.a1) : eA(h.a1 - 1);

    QString removed;
    // If the new text has no space before this point but the old one did, the deletion carries it.
    // When "b" in "a b" is replaced to give "a,", the removed text becomes " b", and rejecting
    // restores the space.
    if (!after && at > 0 && !isSpace(m_b.text.at(at - 1)) && x > 0 && isSpace(m_a.text.at(x - 1))) {
      removed += QLatin1Char(' ');
    }
    removed += oldText(m_a.text, m_realA, x, y);
    // The mirror of the space before: words that follow the removed ones without a space on the
    // new side keep the space they had in the original, or they would run into them on rejecting.
    const int follow = h.b1 > h.b0 ? eB(h.b1 - 1) : at;
    if (follow < m_b.text.size() && !isSpace(m_b.text.at(follow)) && y < m_a.text.size() &&
        isSpace(m_a.text.at(y)) && !removed.endsWith(QLatin1Char(' '))) {
      removed += QLatin1Char(' ');
    }
    QStringList segments = removed.split(QLatin1Char('\n'));

    const std::optional<Anchor> where = anchor(at, after);
    if (!where) {
      // Nothing of the new version can hold the text: it still goes into the file, as deleted
      // paragraphs, so that rejecting every change gives the original back.
      addGroup(-1, after, segments, {});
      return;
    }
    QStringList whole;
    QString inlineText;
    // Lines can become paragraphs only at the edge of the anchor's paragraph. If " end\nNext" is
    // removed at its end, " end" stays inline and "Next" becomes a paragraph after it; at the
    // start, the last segment is the inline one. In mid-paragraph the lines are joined by spaces.
    if (segments.size() > 1 && after && blankAfter(*where)) {
      inlineText = segments.takeFirst();
      whole = segments;
    } else if (segments.size() > 1 && !after && blankBefore(*where)) {
      inlineText = segments.takeLast();
      whole = segments;
    } else {
      inlineText = segments.join(QLatin1Char(' '));
    }
    const TextElement &t = m_plan.texts[static_cast<size_t>(where->text)];
    // A removal that starts at a line break has an empty first segment, which leaves no inline
    // deletion and does not count against the paragraph being wholly new.
    if (!blank(inlineText)) {
      m_plan.deletions[static_cast<size_t>(where->text)].push_back({where->at, inlineText});
      m_plan.paraHasDeletion[static_cast<size_t>(t.para)] = 1;
    }
    addGroup(t.para, after, whole, kid(piece(where->text).el.parent(), "rPr"));
  }

  void addGroup(int para, bool after, const QStringList &segments, pugi::xml_node rPr) {
    DeletedParagraphs group{para, after, {}, rPr};
    for (const QString &s : segments) {
      const QString trimmed = s.trimmed();
      if (!trimmed.isEmpty()) {
        group.texts << trimmed;
      }
    }
    // Blank lines are dropped, and a group left without lines is not recorded, so each group has
    // at least one text.
    if (!group.texts.isEmpty()) {
      m_plan.groups.push_back(std::move(group));
    }
  }

  const DocumentModel &m_a;
  const DocumentModel &m_b;
  const std::vector<MarkPiece> &m_pieces;
  const std::vector<char> m_realA;
  RevisionPlan m_plan;
};

} // namespace

bool isTextElement(pugi::xml_node el) {
  const std::string_view name = localName(el);
  return name == "t" || name == "delText";
}

QString oldText(const QString &text, const std::vector<char> &real, int x, int y) {
  QString out;
  x = std::max(x, 0);
  y = std::min(y, static_cast<int>(text.size()));
  bool inSpace = false;
  for (int i = x; i < y; ++i) {
    // Skipped characters do not end a run of spaces: if "[1]" is unflagged in "a [1] b", the
    // result is "a b".
    if (!real[static_cast<size_t>(i)]) {
      continue;
    }
    const QChar c = text.at(i);
    if (c != QLatin1Char('\n') && isSpace(c)) {
      if (!inSpace) {
        out += QLatin1Char(' ');
      }
      inSpace = true;
      continue;
    }
    // A line break also ends the run, so spaces on both sides of it are kept as one each.
    inSpace = false;
    out += c;
  }
  return out;
}

RevisionPlan planRevisions(const DocumentModel &a, const DocumentModel &b,
                           const std::vector<MarkPiece> &pieces, const std::vector<Hunk> &hunks) {
  return Planner(a, b, pieces).plan(hunks);
}

} // namespace tessaro
