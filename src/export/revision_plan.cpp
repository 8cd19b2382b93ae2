#include "export/revision_plan.h"

#include "core/tokenizer.h"
#include "export/model_paragraphs.h"
#include "export/real_text.h"
#include "export/xml_edit.h"
#include "word/docx_model.h"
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

// The piece among `pieces` (in text order, not overlapping) that holds offset `i`, if any.
const MarkPiece *pieceIn(const std::vector<MarkPiece> &pieces, int i) {
  const auto it = std::upper_bound(pieces.begin(), pieces.end(), i,
                                   [](int off, const MarkPiece &p) { return off < p.s; });
  if (it == pieces.begin() || std::prev(it)->e <= i) {
    return nullptr;
  }
  return &*std::prev(it);
}

// Whether any text element under `n` holds text.
bool hasText(pugi::xml_node n) {
  for (pugi::xml_node t : allNamed(n, "t", W)) {
    if (t.first_child()) {
      return true;
    }
  }
  return false;
}

struct Anchor {
  int piece = 0;
  int at = 0;
};

// The original's text as its Word parts hold it: which element every character comes from and
// which paragraph holds it. Empty for an original that is not a Word document.
class OriginalText {
public:
  // A table row of the original: the offsets of its first character and of its last line feed.
  struct Row {
    int s = 0, e = 0;
    pugi::xml_node tr;
  };
  // A table cell of the original: the offsets of its first character and of its last line feed.
  struct Cell {
    int s = 0, e = 0;
    pugi::xml_node tc;
  };

  explicit OriginalText(const DocumentModel &a) {
    int cursor = 0;
    std::vector<Row> open;
    ParagraphVisitor visit;
    visit.rowBegin = [&] { open.push_back({cursor, cursor, {}}); };
    visit.rowEnd = [&] {
      open.back().e = cursor - 1;
      if (open.back().tr && open.back().e >= open.back().s) {
        m_rows.push_back(open.back());
      }
      open.pop_back();
    };
    visit.para = [&](const ParagraphBlock &para) {
      pugi::xml_node p;
      int end = para.label ? para.le + 1 : cursor;
      for (const Piece &piece : para.pieces) {
        if (piece.el) {
          if (!p) {
            p = paragraphOf(piece.el);
          }
          if (piece.e > piece.s) {
            m_pieces.push_back({piece.el, piece.s, piece.e});
          }
        }
        end = std::max(end, piece.e);
      }
      // A paragraph without text is the one after the paragraph before it, when that is empty too.
      if (!p && !m_paras.empty() && m_paras.back()) {
        p = followingParagraph(m_paras.back());
        p = p && !hasText(p) ? p : pugi::xml_node();
      }
      m_paraEnds.push_back(end);
      m_paras.push_back(p);
      if (const pugi::xml_node tc = cellOf(p); tc && !m_cells.empty() && m_cells.back().tc == tc) {
        m_cells.back().e = end;
      } else if (tc) {
        m_cells.push_back({cursor, end, tc});
      }
      cursor = end + 1;
      if (!open.empty() && !open.back().tr) {
        open.back().tr = rowOf(p);
      }
    };
    eachPara(a, visit);
    std::sort(m_rows.begin(), m_rows.end(), [](const Row &l, const Row &r) { return l.s < r.s; });
  }

  const std::vector<MarkPiece> &pieces() const { return m_pieces; }
  const std::vector<Row> &rows() const { return m_rows; }
  const std::vector<Cell> &cells() const { return m_cells; }

  // Whether the paragraph after the one holding offset `i` has no text at all.
  bool emptyParagraphAfter(int i) const {
    const auto it = std::lower_bound(m_paraEnds.begin(), m_paraEnds.end(), i);
    return it != m_paraEnds.end() && std::next(it) != m_paraEnds.end() && *std::next(it) == *it + 1;
  }

  // The element the character at `i` comes from, if any.
  const MarkPiece *pieceAt(int i) const { return pieceIn(m_pieces, i); }
  // The paragraph that holds offset `i` (its line feed included), when known.
  pugi::xml_node paragraphAt(int i) const {
    const auto it = std::lower_bound(m_paraEnds.begin(), m_paraEnds.end(), i);
    return it == m_paraEnds.end() ? pugi::xml_node()
                                  : m_paras[static_cast<size_t>(it - m_paraEnds.begin())];
  }
  // A removed paragraph, still empty, with the properties of the one that holds offset `i`.
  RemovedParagraph removedAt(int i) const {
    const pugi::xml_node p = paragraphAt(i);
    return {kid(p, "pPr"), bool(p), {}};
  }

private:
  std::vector<MarkPiece> m_pieces;         // in text order
  std::vector<int> m_paraEnds;             // offset of each paragraph's line feed
  std::vector<pugi::xml_node> m_paras;     // each paragraph, when known
  std::vector<Row> m_rows;                 // by their start
  std::vector<Cell> m_cells;               // in text order; a cell around a table twice
};

// Whether a text element stands inside a link, a field or a content control of its paragraph.
bool nestedInParagraph(pugi::xml_node el) {
  for (pugi::xml_node up = el.parent(); up && !isNs(up, W, "p"); up = up.parent()) {
    if (isRunWrapper(up)) {
      return true;
    }
  }
  return false;
}

QString flat(const std::vector<RemovedParagraph> &paras) {
  QString out;
  for (const RemovedParagraph &p : paras) {
    if (&p != &paras.front()) {
      out += QLatin1Char('\n');
    }
    for (const RemovedRun &r : p.runs) {
      for (const RemovedBit &b : r.bits) {
        out += b.unit ? QStringLiteral(" ") : b.text;
      }
    }
  }
  return out;
}

void addText(RemovedParagraph &p, const QString &text, bool atStart) {
  if (p.runs.empty()) {
    p.runs.emplace_back();
  }
  RemovedRun &r = atStart ? p.runs.front() : p.runs.back();
  if (atStart) {
    r.bits.insert(r.bits.begin(), RemovedBit{text, {}});
  } else {
    r.bits.push_back({text, {}});
  }
}

// Pure removals and additions that could stand as well some words earlier or later (the same
// words repeat on either side of them) go where they cross the fewest paragraph ends: whole
// paragraphs are removed or added rather than the end of one and the start of the next.
std::vector<Hunk> slid(std::vector<Hunk> hunks, const DocumentModel &a, const DocumentModel &b) {
  std::vector<char> changedA(static_cast<size_t>(a.tk.n), 0);
  std::vector<char> changedB(static_cast<size_t>(b.tk.n), 0);
  for (const Hunk &h : hunks) {
    std::fill(changedA.begin() + h.a0, changedA.begin() + h.a1, 1);
    std::fill(changedB.begin() + h.b0, changedB.begin() + h.b1, 1);
  }
  for (Hunk &h : hunks) {
    const bool removal = h.a1 > h.a0;
    if (h.partner || h.inMove || removal == (h.b1 > h.b0)) {
      continue;
    }
    const TokenList &tk = removal ? a.tk : b.tk;
    const TokenList &otherTk = removal ? b.tk : a.tk;
    const QString &text = removal ? a.text : b.text;
    std::vector<char> &changed = removal ? changedA : changedB;
    const std::vector<char> &other = removal ? changedB : changedA;
    int &lo = removal ? h.a0 : h.b0, &hi = removal ? h.a1 : h.b1;
    int &at = removal ? h.b0 : h.a0, &atEnd = removal ? h.b1 : h.a1;
    const auto movable = [&](int i, int j) {
      return i >= 0 && i < tk.n && j >= 0 && j < otherTk.n && !changed[static_cast<size_t>(i)] &&
             !other[static_cast<size_t>(j)];
    };
    int left = 0, right = 0;
    while (movable(lo - left - 1, at - left - 1) && tk.k(lo - left - 1) == tk.k(hi - left - 1)) {
      ++left;
    }
    while (movable(hi + right, at + right) && tk.k(lo + right) == tk.k(hi + right)) {
      ++right;
    }
    const auto feeds = [&](int shift) {
      const int x = tk.s[static_cast<size_t>(lo + shift)];
      const int y = tk.e[static_cast<size_t>(hi + shift - 1)];
      return QStringView(text).mid(x, y - x).count(QLatin1Char('\n'));
    };
    int best = 0;
    for (int shift = -left; shift <= right; ++shift) {
      if (feeds(shift) < feeds(best) ||
          (feeds(shift) == feeds(best) && std::abs(shift) < std::abs(best))) {
        best = shift;
      }
    }
    if (best != 0) {
      std::fill(changed.begin() + lo, changed.begin() + hi, 0);
      lo += best, hi += best, at += best, atEnd += best;
      std::fill(changed.begin() + lo, changed.begin() + hi, 1);
    }
  }
  return hunks;
}

class Planner {
public:
  Planner(const DocumentModel &a, const DocumentModel &b, const std::vector<MarkPiece> &pieces)
      : m_a(a), m_b(b), m_pieces(pieces), m_realA(realChars(a)), m_realB(realChars(b)),
        m_original(a) {}

  RevisionPlan plan(const std::vector<Hunk> &given) {
    const std::vector<Hunk> hunks = slid(given, m_a, m_b);
    numberMoves(hunks);
    flagInsertions(hunks);
    collectPieces();
    for (const Hunk &h : hunks) {
      // An edit inside a moved block: the move's removal half holds all of the original's text.
      if (h.a1 > h.a0 && !h.inMove) {
        removal(h);
      }
    }
    // The words both sides share, in order, matched one for one.
    std::vector<char> changedA(static_cast<size_t>(m_a.tk.n), 0);
    std::vector<char> changedB(static_cast<size_t>(m_b.tk.n), 0);
    for (const Hunk &h : hunks) {
      std::fill(changedA.begin() + h.a0, changedA.begin() + h.a1, 1);
      std::fill(changedB.begin() + h.b0, changedB.begin() + h.b1, 1);
    }
    const auto kept = [](const std::vector<char> &changed) {
      std::vector<int> out;
      for (size_t i = 0; i < changed.size(); ++i) {
        if (!changed[i]) {
          out.push_back(static_cast<int>(i));
        }
      }
      return out;
    };
    const std::vector<int> keptA = kept(changedA), keptB = kept(changedB);
    if (keptA.size() == keptB.size()) {
      exactSeparations(keptA, keptB);
      paragraphProperties(keptA, keptB);
    }
    return std::move(m_plan);
  }

private:
  int sA(int i) const { return m_a.tk.s[static_cast<size_t>(i)]; }
  int eA(int i) const { return m_a.tk.e[static_cast<size_t>(i)]; }
  int sB(int i) const {
    return i < m_b.tk.n ? m_b.tk.s[static_cast<size_t>(i)] : static_cast<int>(m_b.text.size());
  }
  int eB(int i) const { return m_b.tk.e[static_cast<size_t>(i)]; }
  const MarkPiece &textPiece(int text) const {
    return m_pieces[static_cast<size_t>(m_plan.texts[static_cast<size_t>(text)].piece)];
  }
  const std::vector<int> &textsBeside(const Anchor &anchor) const {
    return m_plan
        .paraTexts[static_cast<size_t>(m_plan.piecePara[static_cast<size_t>(anchor.piece)])];
  }

  // Moves are numbered in the order of their addition halves; the removal half finds its
  // number through its partner.
  void numberMoves(const std::vector<Hunk> &hunks) {
    for (const Hunk &h : hunks) {
      if (h.moveSide == 1 && h.partner && h.b1 > h.b0) {
        m_moveOf[h.id] = m_plan.moves;
        m_moveOf[*h.partner] = m_plan.moves++;
      }
    }
  }
  int moveOf(const Hunk &h) const {
    const auto it = m_moveOf.find(h.id);
    return it == m_moveOf.end() ? -1 : it->second;
  }

  void flagInsertions(const std::vector<Hunk> &hunks) {
    m_plan.insB.assign(static_cast<size_t>(m_b.text.size()) + 1, 0);
    for (const Hunk &h : hunks) {
      if (h.b1 > h.b0 && !h.inMove) {
        flagInsertion(h);
      }
    }
    // Words added inside a moved block are insertions within the moved text.
    for (const Hunk &h : hunks) {
      if (h.b1 > h.b0 && h.inMove) {
        std::fill(m_plan.insB.begin() + sB(h.b0), m_plan.insB.begin() + eB(h.b1 - 1), 1);
      }
    }
  }

  // Whether the separation x..y is plain spaces that all stand as text.
  static bool plainSpaces(const QString &separation, int x, int y) {
    return separation.size() == y - x && separation.count(QLatin1Char(' ')) == separation.size();
  }

  // White space x..y of a side's text as it stands: its characters, a tab, break or other single
  // unit by its element's name; what is not text (a list label) left out.
  static QString separation(const QString &text, const std::vector<char> &real,
                            const std::vector<MarkPiece> &pieces, int x, int y) {
    QString out;
    for (int i = x; i < y; ++i) {
      if (!real[static_cast<size_t>(i)]) {
        continue;
      }
      const MarkPiece *piece = pieceIn(pieces, i);
      if (piece && !isTextElement(piece->el)) {
        out += QLatin1Char('<') + QString::fromUtf8(localName(piece->el)) + QLatin1Char('>');
      } else {
        out += text.at(i);
      }
    }
    return out;
  }

  // Two matched words keep each side's separation exactly. Where only the number of plain spaces
  // between them differs, the extra ones are inserted, the missing ones deleted; other white
  // space that differs (a tab for a space, a non-breaking space, a paragraph split or joined) is
  // replaced whole.
  void exactSeparations(const std::vector<int> &keptA, const std::vector<int> &keptB) {
    for (size_t k = 1; k < keptA.size(); ++k) {
      const int i = keptA[k - 1], j = keptB[k - 1];
      if (keptA[k] != i + 1 || keptB[k] != j + 1) {
        continue;
      }
      const int xA = eA(i), yA = sA(i + 1), xB = eB(j), yB = sB(j + 1);
      const QString sepA = separation(m_a.text, m_realA, m_original.pieces(), xA, yA);
      const QString sepB = separation(m_b.text, m_realB, m_pieces, xB, yB);
      if (sepA == sepB) {
        continue;
      }
      if (plainSpaces(sepA, xA, yA) && plainSpaces(sepB, xB, yB)) {
        spaceCount(xA, yA, xB, yB);
      } else {
        replaceSeparation(xA, yA, xB, yB);
      }
    }
  }

  // A paragraph of the new version whose mark stands for one of the original's (the paragraph
  // that holds its last matched word) with other paragraph properties has the original's
  // recorded as its former ones.
  void paragraphProperties(const std::vector<int> &keptA, const std::vector<int> &keptB) {
    std::vector<int> lastA(m_plan.paras.size(), -1); // per paragraph, the original's last word
    for (size_t k = 0; k < keptB.size(); ++k) {
      const MarkPiece *piece = pieceIn(m_pieces, sB(keptB[k]));
      if (piece) {
        lastA[static_cast<size_t>(m_plan.piecePara[static_cast<size_t>(piece - m_pieces.data())])] =
            keptA[k];
      }
    }
    for (size_t i = 0; i < lastA.size(); ++i) {
      if (lastA[i] < 0) {
        continue;
      }
      const pugi::xml_node p = m_plan.paras[i];
      const pugi::xml_node former = kid(m_original.paragraphAt(sA(lastA[i])), "pPr");
      if (prefixOf(p) == prefixOf(paragraphAtA(sA(lastA[i]))) &&
          propsKey(former) != propsKey(kid(p, "pPr"))) {
        m_plan.formerProps.push_back({p, former});
      }
    }
  }

  // Paragraph properties as text to compare, without the mark's run properties, a section break
  // or a change of their own.
  static std::string propsKey(pugi::xml_node pPr) {
    struct Out : pugi::xml_writer {
      std::string text;
      void write(const void *data, size_t size) override {
        text.append(static_cast<const char *>(data), size);
      }
    } out;
    for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling()) {
      const std::string_view name = localName(c);
      if (c.type() == pugi::node_element && name != "rPr" && name != "sectPr" &&
          name != "pPrChange") {
        c.print(out, "", pugi::format_raw);
      }
    }
    return out.text;
  }

  void spaceCount(int xA, int yA, int xB, int yB) {
    const int lenA = yA - xA, lenB = yB - xB;
    if (lenB > lenA) {
      std::fill(m_plan.insB.begin() + xB + lenA, m_plan.insB.begin() + yB, 1);
      return;
    }
    RemovedParagraph missing;
    missing.runs.push_back({{}, {{QString(lenA - lenB, QLatin1Char(' ')), {}}}});
    deleteAt(yB, false, {missing});
  }

  // Removed text at exactly `at` (after the text before it, or before the text after it);
  // nothing when no element stands there to take it.
  void deleteAt(int at, bool after, std::vector<RemovedParagraph> paras) {
    const std::optional<Anchor> where = anchor(at, after);
    if (!where || where->at != at) {
      return;
    }
    m_plan.deletions[static_cast<size_t>(where->piece)].push_back({at, std::move(paras), false, -1});
    m_plan.paraHasDeletion[static_cast<size_t>(
        m_plan.piecePara[static_cast<size_t>(where->piece)])] = 1;
  }

  static int lineFeeds(const QString &text, int x, int y) {
    return static_cast<int>(QStringView(text).mid(x, y - x).count(QLatin1Char('\n')));
  }

  // The paragraph of the original that holds the character at `i`, if any.
  pugi::xml_node paragraphAtA(int i) const {
    const MarkPiece *piece = m_original.pieceAt(i);
    return piece ? paragraphOf(piece->el) : pugi::xml_node();
  }

  // The paragraph of the new version whose text element holds `at`, if any.
  pugi::xml_node paragraphAtB(int at, bool after) const {
    const std::optional<Anchor> where = anchor(at, after);
    if (!where || where->at != at) {
      return {};
    }
    return m_plan.paras[static_cast<size_t>(m_plan.piecePara[static_cast<size_t>(where->piece)])];
  }

  // The original's separation xA..yA written instead of the new version's xB..yB: the new one
  // inserted (its paragraph marks too), the original's deleted (cutting the paragraph where it
  // held paragraph ends). Only between paragraphs side by side in one body or cell; where both
  // sides end paragraphs there, only empty paragraphs added, or removed before a single mark.
  void replaceSeparation(int xA, int yA, int xB, int yB) {
    const int nA = lineFeeds(m_a.text, xA, yA), nB = lineFeeds(m_b.text, xB, yB);
    const pugi::xml_node first = paragraphAtB(xB, true), last = paragraphAtB(yB, false);
    if (!first || !last || (nB == 0) != (first == last) || first.parent() != last.parent()) {
      return;
    }
    if (nA > 0) {
      const pugi::xml_node fromA = paragraphAtA(xA - 1), toA = paragraphAtA(yA);
      if (!fromA || !toA || fromA.parent() != toA.parent()) {
        return;
      }
    }
    bool nested = false, whole = false;
    if (nA > 0 && nB > 0) {
      if (nB > nA) {
        m_plan.insertedMarks.push_back({first, nA, nB - nA});
      } else if (nB == 1) {
        // The original's paragraphs after the first one's end stand before the one mark kept.
        const auto from =
            static_cast<int>(QStringView(m_a.text).mid(xA, yA - xA).indexOf(QLatin1Char('\n'))) +
            xA + 1;
        deleteAt(yB, false, removedContent(from, yA, nested, whole, {}));
      }
      return;
    }
    std::fill(m_plan.insB.begin() + xB, m_plan.insB.begin() + yB, 1);
    if (nB > 0) {
      m_plan.insertedMarks.push_back({first, 0, nB});
    }
    std::vector<RemovedParagraph> removed = removedContent(xA, yA, nested, whole, {});
    if (removed.size() > 1 || !removed.front().runs.empty()) {
      // Where the new version splits a paragraph, the original's separation ends the first part.
      deleteAt(nB > 0 ? xB : yB, nB > 0, std::move(removed));
    }
  }

  void flagInsertion(const Hunk &h) {
    int from = sB(h.b0), to = eB(h.b1 - 1);
    // Added words between two kept ones came with white space of their own on one side: it
    // goes with them, so that rejecting them leaves one separation, not two.
    // At the start of a paragraph that is the white space after them.
    const auto breakIn = [&](int x, int y) {
      return QStringView(m_b.text).mid(x, y - x).contains(QLatin1Char('\n'));
    };
    const bool opening = h.b0 == 0 || breakIn(eB(h.b0 - 1), from);
    if ((h.a1 == h.a0 || replacesParagraphs(h)) && !opening) {
      from = eB(h.b0 - 1);
    } else if (h.a1 == h.a0 && h.b1 < m_b.tk.n && !breakIn(to, sB(h.b1))) {
      to = sB(h.b1);
    }
    const int move = moveOf(h);
    std::fill(m_plan.insB.begin() + from, m_plan.insB.begin() + to, move < 0 ? 1 : 2 + move);
  }

  void collectPieces() {
    std::unordered_map<const void *, int> paraIndex;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
      const pugi::xml_node p = paragraphOf(m_pieces[i].el);
      const auto [it, added] =
          paraIndex.emplace(p.internal_object(), static_cast<int>(m_plan.paras.size()));
      if (added) {
        m_plan.paras.push_back(p);
        m_plan.paraTexts.emplace_back();
      }
      m_plan.piecePara.push_back(it->second);
      if (isTextElement(m_pieces[i].el)) {
        m_plan.paraTexts[static_cast<size_t>(it->second)].push_back(
            static_cast<int>(m_plan.texts.size()));
        m_plan.texts.push_back({static_cast<int>(i), it->second});
      }
    }
    m_plan.deletions.resize(m_pieces.size());
    m_plan.paraHasDeletion.assign(m_plan.paras.size(), 0);
  }

  // Whether the paragraph of `anchor` has no non-blank text before (or at and after) its offset.
  bool blankBefore(const Anchor &anchor) const {
    for (int t : textsBeside(anchor)) {
      const MarkPiece &p = textPiece(t);
      if (p.s < anchor.at &&
          !blank(QStringView(m_b.text).mid(p.s, std::min(p.e, anchor.at) - p.s))) {
        return false;
      }
    }
    return true;
  }
  bool blankAfter(const Anchor &anchor) const {
    for (int t : textsBeside(anchor)) {
      const MarkPiece &p = textPiece(t);
      const int from = std::max(p.s, anchor.at);
      if (p.e > anchor.at && !blank(QStringView(m_b.text).mid(from, p.e - from))) {
        return false;
      }
    }
    return true;
  }

  // The text element that holds `at`; failing that a piece that begins (or, after kept text,
  // ends) exactly there, such as a hyphen or a tab between two words, so the removed text keeps
  // its place against it; failing that the nearest text element.
  std::optional<Anchor> anchor(int at, bool after) const {
    const int n = static_cast<int>(m_plan.texts.size());
    // Text elements are in text order and do not overlap: the last one starting before `at`
    // (or at it) is the only one that can contain it.
    const auto lastStartingBefore = [&](bool orAt) {
      int lo = 0, hi = n; // first index whose start is past the bound
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int s = textPiece(mid).s;
        if (s < at || (orAt && s == at)) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo - 1;
    };
    const auto onText = [&](int t, int off) {
      return Anchor{m_plan.texts[static_cast<size_t>(t)].piece, off};
    };
    const int c = lastStartingBefore(!after);
    if (c >= 0) {
      const MarkPiece &p = textPiece(c);
      if (after ? at <= p.e : at < p.e) {
        return onText(c, at);
      }
    }
    // Pieces do not overlap either: the one starting at `at`, or the one before it, ending there.
    const auto first = std::lower_bound(m_pieces.begin(), m_pieces.end(), at,
                                        [](const MarkPiece &p, int off) { return p.s < off; });
    if (!after && first != m_pieces.end() && first->s == at) {
      return Anchor{static_cast<int>(first - m_pieces.begin()), at};
    }
    if (after && first != m_pieces.begin() && std::prev(first)->e == at) {
      return Anchor{static_cast<int>(first - m_pieces.begin()) - 1, at};
    }
    const int next = lastStartingBefore(false) + 1; // first with s >= at
    int prev = next - 1;                            // last with e <= at
    while (prev >= 0 && textPiece(prev).e > at) {
      --prev;
    }
    if (next < n && (!after || prev < 0)) {
      return onText(next, textPiece(next).s);
    }
    if (prev >= 0) {
      return onText(prev, textPiece(prev).e);
    }
    return std::nullopt;
  }

  // The original's characters from x up to y as its parts hold them, cut into paragraphs at its
  // line feeds; `nested` tells whether they stood inside a link, field or content control.
  // `whole` tells whether they begin where their first paragraph's text begins.
  // Characters inside `skip` (whole rows written apart) are left out.
  std::vector<RemovedParagraph> removedContent(int x, int y, bool &nested, bool &whole,
                                               const std::vector<std::pair<int, int>> &skip) const {
    x = std::max(x, 0);
    y = std::min(y, static_cast<int>(m_a.text.size()));
    whole = true;
    for (int i = x - 1; i >= 0 && m_a.text.at(i) != QLatin1Char('\n') && whole; --i) {
      whole = !m_realA[static_cast<size_t>(i)];
    }
    std::vector<RemovedParagraph> out(1);
    out.back() = m_original.removedAt(x);
    nested = false;
    bool first = true;
    auto skipped = skip.begin();
    for (int i = x; i < y; ++i) {
      while (skipped != skip.end() && skipped->second < i) {
        ++skipped;
      }
      if (!m_realA[static_cast<size_t>(i)] || (skipped != skip.end() && skipped->first <= i)) {
        continue;
      }
      const QChar c = m_a.text.at(i);
      if (c == QLatin1Char('\n')) {
        out.push_back(m_original.removedAt(i + 1));
        continue;
      }
      const MarkPiece *piece = m_original.pieceAt(i);
      if (piece && first) {
        nested = nestedInParagraph(piece->el);
        first = false;
      }
      const pugi::xml_node rPr = piece ? kid(piece->el.parent(), "rPr") : pugi::xml_node();
      RemovedParagraph &p = out.back();
      if (p.runs.empty() || p.runs.back().rPr != rPr) {
        p.runs.push_back({rPr, {}});
      }
      std::vector<RemovedBit> &bits = p.runs.back().bits;
      if (piece && !isTextElement(piece->el)) {
        if (i == piece->s) {
          bits.push_back({{}, piece->el});
        }
      } else if (!bits.empty() && !bits.back().unit) {
        bits.back().text += c;
      } else {
        bits.push_back({QString(c), {}});
      }
    }
    return out;
  }

  bool lineFeedBetween(int from, int to) const {
    return QStringView(m_a.text).mid(from, to - from).contains(QLatin1Char('\n'));
  }

  // Whether `h` replaces whole paragraphs of the original by words added at the end of the
  // paragraph before them.
  bool replacesParagraphs(const Hunk &h) const {
    const auto breakInB = [&](int k) {
      return k == 0 || k == m_b.tk.n ||
             QStringView(m_b.text).mid(eB(k - 1), sB(k) - eB(k - 1)).contains(QLatin1Char('\n'));
    };
    return h.b1 > h.b0 && h.a1 > h.a0 && h.a0 > 0 && lineFeedBetween(eA(h.a0 - 1), sA(h.a0)) &&
           (h.a1 == m_a.tk.n || lineFeedBetween(eA(h.a1 - 1), sA(h.a1))) && !breakInB(h.b0) &&
           breakInB(h.b1);
  }

  void removal(const Hunk &h) {
    // Removed words that began their paragraph and stay with the text after them go before
    // that text, with the white space after them, not after the paragraph before.
    const bool pure = h.b1 == h.b0;
    const bool opensParagraph = pure && h.b0 > 0 && h.b0 < m_b.tk.n && h.a0 > 0 &&
                                h.a1 < m_a.tk.n && lineFeedBetween(eA(h.a0 - 1), sA(h.a0)) &&
                                !lineFeedBetween(eA(h.a1 - 1), sA(h.a1));
    // Whole paragraphs replaced by words that go on at the end of the paragraph before: they
    // follow the new words' paragraph whole, or rejecting would join them to it.
    const bool replacedParagraphs = replacesParagraphs(h);
    bool after = (!(h.b1 > h.b0 || h.b0 == 0) && !opensParagraph) || replacedParagraphs;
    bool leading = (h.b0 == 0 && h.b1 == 0 && h.a1 < m_a.tk.n) || opensParagraph;
    // Removed text stays in its own part: text that opened the body does not go after the last
    // words of a header, but before the body's text after it, and the other way round.
    if (pure && !sameStory(sA(h.a0), after ? eB(h.b0 - 1) : sB(h.b0), after) &&
        (after ? h.b0 < m_b.tk.n : h.b0 > 0) &&
        sameStory(sA(h.a0), after ? sB(h.b0) : eB(h.b0 - 1), !after)) {
      after = !after;
      leading = !after && h.a1 < m_a.tk.n;
    }
    const int at = replacedParagraphs ? eB(h.b1 - 1) : after ? eB(h.b0 - 1) : sB(h.b0);
    const int x = after && h.a0 > 0 ? eA(h.a0 - 1) : sA(h.a0);
    const int y = leading ? sA(h.a1) : eA(h.a1 - 1);

    const std::optional<Anchor> where = anchor(at, after);
    std::vector<std::pair<int, int>> rows =
        where ? removedRows(x, y, *where, after) : std::vector<std::pair<int, int>>{};
    if (where && rows.empty()) {
      rows = removedCells(x, y, *where, after);
    }
    bool nested = false, fromParagraphStart = false;
    std::vector<RemovedParagraph> paras = removedContent(x, y, nested, fromParagraphStart, rows);
    if (!rows.empty() && std::all_of(paras.begin(), paras.end(),
                                     [](const RemovedParagraph &p) { return p.blank(); })) {
      return;
    }
    if (!after && at > 0 && !isSpace(m_b.text.at(at - 1)) && x > 0 && isSpace(m_a.text.at(x - 1))) {
      addText(paras.front(), QStringLiteral(" "), true);
    }

    if (!where) {
      // Nothing of the new version can hold the text: it still goes into the file, as deleted
      // paragraphs, so that rejecting every change gives the original back.
      addGroup(-1, after, paras, {});
      return;
    }
    std::vector<RemovedParagraph> whole;
    if (paras.size() > 1 && after && fromParagraphStart && paras.back().blank() &&
        blankAfter(*where)) {
      // Whole paragraphs up to their marks (a list item after its label): they follow the
      // anchor's paragraph as they were.
      whole.assign(paras.begin(), paras.end() - 1);
      paras.assign(1, RemovedParagraph{});
    } else if (paras.size() > 1 && after && blankAfter(*where)) {
      whole.assign(paras.begin() + 1, paras.end());
      paras.resize(1);
    } else if (paras.size() > 1 && !after && blankBefore(*where)) {
      whole.assign(paras.begin(), paras.end() - 1);
      paras.erase(paras.begin(), paras.end() - 1);
    }
    const int para = m_plan.piecePara[static_cast<size_t>(where->piece)];
    if (paras.size() > 1 || !paras.front().blank()) {
      const int follow = where->at == at && h.b1 > h.b0 ? eB(h.b1 - 1) : where->at;
      keepApart(paras, x, y, where->at, follow);
      m_plan.deletions[static_cast<size_t>(where->piece)].push_back(
          {where->at, std::move(paras), nested, moveOf(h)});
      m_plan.paraHasDeletion[static_cast<size_t>(para)] = 1;
    }
    const size_t groups = m_plan.groups.size();
    addGroup(para, after, whole,
             kid(m_pieces[static_cast<size_t>(where->piece)].el.parent(), "rPr"));
    if (m_plan.groups.size() > groups) {
      m_plan.groups.back().intoEmpty = after && !m_original.emptyParagraphAfter(y);
      m_plan.groups.back().move = moveOf(h);
    }
  }

  // Whether the original's character at `i` and the new version's text element at `at` stand in
  // the same kind of part (main document, a header, a footer, the notes); true when unknown.
  bool sameStory(int i, int at, bool after) const {
    const MarkPiece *original = m_original.pieceAt(i);
    const std::optional<Anchor> where = anchor(at, after);
    if (!original || !where) {
      return true;
    }
    const auto story = [](pugi::xml_node el) {
      while (el.parent().type() == pugi::node_element) {
        el = el.parent();
      }
      return localName(el);
    };
    return story(original->el) == story(m_pieces[static_cast<size_t>(where->piece)].el);
  }

  // The place of a cell among its row's cells.
  static int cellIndex(pugi::xml_node tc) {
    const std::vector<pugi::xml_node> row = kids(tc.parent(), "tc");
    return static_cast<int>(std::find(row.begin(), row.end(), tc) - row.begin());
  }

  // The first and last characters of the original's text from s to e (inclusive), or -1.
  std::pair<int, int> realSpan(int s, int e) const {
    int first = -1, last = -1;
    for (int i = s; i <= e; ++i) {
      if (m_realA[static_cast<size_t>(i)] && m_a.text.at(i) != QLatin1Char('\n')) {
        first = first < 0 ? i : first;
        last = i;
      }
    }
    return {first, last};
  }

  // The cells of one row of the original that lie wholly in x..y, when the anchor's row is that
  // row without them: recorded as deleted cells beside the anchor's cell; returns their ranges.
  std::vector<std::pair<int, int>> removedCells(int x, int y, const Anchor &where, bool after) {
    std::vector<std::pair<int, int>> ranges;
    DeletedCells group;
    for (const OriginalText::Cell &cell : m_original.cells()) {
      if (cell.s > y) {
        break;
      }
      const auto [first, last] = realSpan(cell.s, cell.e);
      const bool inside = first >= 0 && x <= first && last < y;
      if (!inside || kid(cell.tc, "tbl") ||
          (!group.original.empty() && cellIndex(cell.tc) != cellIndex(group.original.back()) + 1) ||
          (!group.original.empty() && cell.tc.parent() != group.original.back().parent())) {
        if (!group.original.empty()) {
          break;
        }
        continue;
      }
      ranges.emplace_back(cell.s, cell.e);
      group.original.push_back(cell.tc);
    }
    const pugi::xml_node p =
        m_plan.paras[static_cast<size_t>(m_plan.piecePara[static_cast<size_t>(where.piece)])];
    group.cell = cellOf(p);
    if (group.original.empty() || !group.cell ||
        prefixOf(group.cell) != prefixOf(group.original.front())) {
      return {};
    }
    const auto count = [](pugi::xml_node tr) { return static_cast<int>(kids(tr, "tc").size()); };
    const int k = cellIndex(group.original.front()), j = cellIndex(group.cell);
    const bool fits = count(group.cell.parent()) + static_cast<int>(group.original.size()) ==
                          count(group.original.front().parent()) &&
                      (after ? j + 1 == k : j == k);
    if (!fits) {
      return {};
    }
    group.after = after;
    m_plan.cells.push_back(std::move(group));
    return ranges;
  }

  // The original's table rows that lie wholly in x..y, recorded as deleted rows beside the
  // anchor's row (or at the edge of a table beside the anchor's paragraph); returns their ranges.
  std::vector<std::pair<int, int>> removedRows(int x, int y, const Anchor &where, bool after) {
    std::vector<std::pair<int, int>> ranges;
    DeletedRows group;
    for (const OriginalText::Row &row : m_original.rows()) {
      // The rows go by their start: none from here on lies in x..y.
      if (row.s > y) {
        break;
      }
      // Ended before x, or a row of a table nested in a row already taken.
      if (row.e < x || (!ranges.empty() && row.s <= ranges.back().second)) {
        continue;
      }
      int first = -1, last = -1;
      for (int i = row.s; i <= row.e; ++i) {
        if (m_realA[static_cast<size_t>(i)] && m_a.text.at(i) != QLatin1Char('\n')) {
          first = first < 0 ? i : first;
          last = i;
        }
      }
      const bool inside = first >= 0 ? x <= first && last < y : x <= row.s && row.e <= y;
      if (inside && prefixOf(row.tr) == prefixOf(m_pieces.front().el)) {
        ranges.emplace_back(row.s, row.e);
        group.original.push_back(row.tr);
      }
    }
    if (ranges.empty()) {
      return ranges;
    }
    const pugi::xml_node p =
        m_plan.paras[static_cast<size_t>(m_plan.piecePara[static_cast<size_t>(where.piece)])];
    group.row = rowOf(p);
    group.after = after;
    if (!group.row) {
      // Beside a table: at its start after the paragraph before it, at its end before the one
      // after it.
      pugi::xml_node table = after ? p.next_sibling() : p.previous_sibling();
      while (table && table.type() != pugi::node_element) {
        table = after ? table.next_sibling() : table.previous_sibling();
      }
      if (isNs(table, W, "tbl")) {
        for (pugi::xml_node tr : kids(table, "tr")) {
          if (!group.row || !after) {
            group.row = tr;
          }
        }
        group.after = !after;
      }
    }
    if (!group.row) {
      return {};
    }
    m_plan.rows.push_back(std::move(group));
    return ranges;
  }

  // Removed words keep the separation they had in the original from the text they now stand
  // next to: a list label or note number that stood between them is not written, and an anchor
  // may be another word than the one the removal followed, so words would otherwise run together
  // when the removal is rejected. `pos` is where the text goes, `follow` where the new version's
  // text that comes after it begins.
  void keepApart(std::vector<RemovedParagraph> &paras, int x, int y, int pos, int follow) const {
    const QString text = flat(paras);
    const std::optional<QChar> beforeA = realChar(m_a.text, m_realA, x - 1, -1);
    const std::optional<QChar> afterA = realChar(m_a.text, m_realA, y, 1);
    const std::optional<QChar> beforeB = realChar(m_b.text, m_realB, pos - 1, -1);
    const std::optional<QChar> afterB = realChar(m_b.text, m_realB, follow, 1);
    if (text.isEmpty()) {
      return;
    }
    if (!isSpace(text.front()) && beforeB && !isSpace(*beforeB) &&
        (!beforeA || isSpace(*beforeA))) {
      addText(paras.front(), QStringLiteral(" "), true);
    }
    if (!isSpace(text.back()) && afterB && !isSpace(*afterB) && (!afterA || isSpace(*afterA))) {
      addText(paras.back(), QStringLiteral(" "), false);
    }
  }

  // The nearest character at or past `from` in direction `step` that stands as text.
  static std::optional<QChar> realChar(const QString &text, const std::vector<char> &real, int from,
                                       int step) {
    for (int i = from; i >= 0 && i < text.size(); i += step) {
      if (real[static_cast<size_t>(i)]) {
        return text.at(i);
      }
    }
    return std::nullopt;
  }

  void addGroup(int para, bool after, std::vector<RemovedParagraph> paras, pugi::xml_node rPr) {
    if (para < 0) {
      // Without a place of their own, only paragraphs with text are worth writing.
      std::erase_if(paras, [](const RemovedParagraph &p) { return p.blank(); });
    }
    if (!paras.empty()) {
      m_plan.groups.push_back({para, after, std::move(paras), rPr});
    }
  }

  const DocumentModel &m_a;
  const DocumentModel &m_b;
  const std::vector<MarkPiece> &m_pieces;
  const std::vector<char> m_realA;
  const std::vector<char> m_realB;
  const OriginalText m_original;
  std::unordered_map<int, int> m_moveOf; // hunk id → its move's number
  RevisionPlan m_plan;
};

} // namespace

pugi::xml_node followingParagraph(pugi::xml_node p) {
  // Past the paragraph's own content, then on in document order; text boxes are read apart.
  pugi::xml_node n = p;
  for (;;) {
    if (n != p && n.type() == pugi::node_element && localName(n) != "txbxContent" &&
        n.first_child()) {
      n = n.first_child();
    } else {
      while (n && !n.next_sibling()) {
        n = n.parent();
      }
      if (!n) {
        return {};
      }
      n = n.next_sibling();
    }
    if (isNs(n, W, "p")) {
      return n;
    }
  }
}

bool isTextElement(pugi::xml_node el) {
  const std::string_view name = localName(el);
  return name == "t" || name == "delText";
}

pugi::xml_node cellOf(pugi::xml_node n) {
  for (pugi::xml_node up = n.parent(); up; up = up.parent()) {
    if (isNs(up, W, "tc")) {
      return isNs(up.parent(), W, "tr") ? up : pugi::xml_node();
    }
    if (isNs(up, W, "tbl") || isNs(up, W, "body") || isNs(up, W, "txbxContent")) {
      break;
    }
  }
  return {};
}

pugi::xml_node rowOf(pugi::xml_node n) {
  for (pugi::xml_node up = n.parent(); up; up = up.parent()) {
    if (isNs(up, W, "tr")) {
      return up;
    }
    if (isNs(up, W, "body") || isNs(up, W, "txbxContent")) {
      break;
    }
  }
  return {};
}

bool RemovedParagraph::blank() const {
  for (const RemovedRun &r : runs) {
    for (const RemovedBit &b : r.bits) {
      if (b.unit || !tessaro::blank(b.text)) {
        return false;
      }
    }
  }
  return true;
}

RevisionPlan planRevisions(const DocumentModel &a, const DocumentModel &b,
                           const std::vector<MarkPiece> &pieces, const std::vector<Hunk> &hunks) {
  return Planner(a, b, pieces).plan(hunks);
}

} // namespace tessaro
