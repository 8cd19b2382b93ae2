/*
 * Carries out a revision plan on the XML trees of the Word parts. The plan is computed first, from
 * the untouched trees; Marker then picks the wholly new paragraphs and the places for deleted
 * ones, rebuilds the runs that hold a change, joins neighbouring insertions, and last marks and
 * adds paragraphs. Pieces tie tree and text together: their offsets lead to the insertion flags,
 * and an element's address leads back to its piece. New nodes are assembled in a scratch holder in
 * the same part, then moved into place.
 */
#include "export/revision_marks.h"

#include "core/tokenizer.h"
#include "export/xml_edit.h"
#include "export/xml_output.h"
#include "word/xml_access.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tessaro {
namespace {

QByteArray utf8(const QString &s) { return xmlSafe(s).toUtf8(); }

// The largest numeric w:id of any element of the parts.
qint64 largestId(const std::vector<pugi::xml_node> &roots) {
  // Starting from 0 means that absent and negative ids have no effect; with no ids at all, the
  // first new one is 1.
  double best = 0;
  for (pugi::xml_node root : roots) {
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
      pugi::xml_node n = stack.back();
      stack.pop_back();
      if (const std::optional<double> v = num(wa(n, "id")); v && *v > best) {
        best = *v;
      }
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
          stack.push_back(c);
        }
      }
    }
  }
  // Ids are read as doubles, so a huge one is cut to about 2.2e12 before the cast, which is
  // undefined for values outside qint64. That also leaves ample room to count upwards.
  constexpr double CAP = static_cast<double>(std::numeric_limits<qint32>::max()) * 1024;
  return static_cast<qint64>(std::min(best, CAP));
}

// One run's content cut into what stays, what is inserted and what is deleted.
struct Item {
  enum Kind { Node, Text, Deletion } kind = Node;
  pugi::xml_node node; // Node
  QString text;        // Text, Deletion
  // Empty for a deletion, and at first for a node that has no state of its own; rebuild() fills in
  // the latter before it writes anything.
  std::optional<bool> inserted;
};

// Works through one plan, once. The model and the pieces are held by reference and must outlive
// the object.
class Marker {
public:
  Marker(const DocumentModel &b, const std::vector<MarkPiece> &pieces, RevisionPlan plan,
         QString date, pugi::xml_node body)
      : m_b(b), m_pieces(pieces), m_plan(std::move(plan)), m_date(std::move(date)), m_body(body) {
    std::vector<pugi::xml_node> roots;
    std::unordered_set<const void *> seen;
    for (const MarkPiece &p : m_pieces) {
      pugi::xml_node root = p.el.root();
      if (seen.insert(root.internal_object()).second) {
        roots.push_back(root);
      }
      m_pieceOf.emplace(p.el.internal_object(), static_cast<int>(&p - m_pieces.data()));
    }
    // The body's part is counted even when no piece lies in it, because the fallback paragraph's
    // deletions are numbered there.
    if (body && seen.insert(body.root().internal_object()).second) {
      roots.push_back(body.root());
    }
    // One counter serves all the parts, so new ids do not repeat across them. With 7 as the
    // largest existing id, the first revision gets 8.
    m_id = largestId(roots);
    for (size_t t = 0; t < m_plan.texts.size(); ++t) {
      m_textOfPiece.emplace(m_plan.texts[t].piece, static_cast<int>(t));
    }
  }

  ~Marker() {
    // The holders sit beside the root element of each part and would be written out with it if
    // they stayed. Doing this in the destructor also covers the exception thrown by cutText().
    for (pugi::xml_node h : m_scratch) {
      h.parent().remove_child(h);
    }
  }
  Marker(const Marker &) = delete;
  Marker &operator=(const Marker &) = delete;

  // The order matters. New paragraphs are recognised by their next sibling, so they are picked
  // before anything is added. Two groups after the same paragraph both go before its old next
  // sibling and so keep their order; looked up later, that sibling would be the first group's
  // paragraph, and the second group would land ahead of it.
  void run() {
    const std::vector<pugi::xml_node> newParas = entirelyNewParagraphs();
    // Where each group of deleted paragraphs goes, taken before any paragraph is added.
    std::vector<pugi::xml_node> before;
    for (const DeletedParagraphs &g : m_plan.groups) {
      before.push_back(insertionPoint(g));
    }
    rebuildRuns();
    joinInsertions();
    for (pugi::xml_node p : newParas) {
      markInsertedParagraph(p);
    }
    for (size_t i = 0; i < m_plan.groups.size(); ++i) {
      addDeletedParagraphs(m_plan.groups[i], before[i]);
    }
  }

private:
  bool flagged(int k) const { return m_plan.insB[static_cast<size_t>(k)] != 0; }

  std::vector<pugi::xml_node> entirelyNewParagraphs() const {
    std::vector<pugi::xml_node> out;
    for (size_t i = 0; i < m_plan.paras.size(); ++i) {
      pugi::xml_node p = m_plan.paras[i];
      pugi::xml_node next = p.next_sibling();
      while (next && next.type() != pugi::node_element) {
        next = next.next_sibling();
      }
      // Rejecting an inserted paragraph mark joins the paragraph with the one after it, so the
      // next element has to be a paragraph, not a table or the end of a cell. A paragraph that
      // also holds removed text existed before and keeps its mark.
      if (m_plan.paraHasDeletion[i] || !isNs(next, W, "p")) {
        continue;
      }
      bool any = false, all = true;
      for (int t : m_plan.paraTexts[i]) {
        const MarkPiece &piece = m_pieces[static_cast<size_t>(m_plan.texts[static_cast<size_t>(t)].piece)];
        for (int k = piece.s; k < piece.e && all; ++k) {
          // White space is passed over because the flags run from the first to the last token of a
          // hunk and leave the space outside them unset. A paragraph of nothing but white space
          // leaves `any` false and is not marked.
          if (!isTokenSpace(m_b.text.at(k).unicode())) {
            any = true;
            all = flagged(k);
          }
        }
      }
      if (any && all) {
        out.push_back(p);
      }
    }
    return out;
  }

  pugi::xml_node insertionPoint(const DeletedParagraphs &g) {
    if (g.para >= 0) {
      pugi::xml_node p = m_plan.paras[static_cast<size_t>(g.para)];
      // The result is null when the paragraph is the last child; addDeletedParagraphs() then
      // appends to the parent.
      return g.after ? p.next_sibling() : p;
    }
    return fallbackParagraph();
  }

  // Before the body's last paragraph, which stays; a new empty one when the body has none.
  pugi::xml_node fallbackParagraph() {
    // Remembered, so all groups without an anchor share one paragraph and at most one empty
    // paragraph is created.
    if (m_fallback) {
      return m_fallback;
    }
    for (pugi::xml_node c = m_body.last_child(); c; c = c.previous_sibling()) {
      if (isNs(c, W, "p")) {
        return m_fallback = c;
      }
    }
    // A section's properties have to stay the last child of the body, so the new paragraph goes in
    // front of them.
    pugi::xml_node sectPr = kid(m_body, "sectPr");
    m_fallback = sectPr && sectPr.parent() == m_body
                     ? m_body.insert_child_before(nameLike(m_body, "p").c_str(), sectPr)
                     : m_body.append_child(nameLike(m_body, "p").c_str());
    return m_fallback;
  }

  // New nodes are made under a holder beside the part's root element and moved into place when
  // complete: nodes move only within their own document.
  pugi::xml_node scratch(pugi::xml_node like) {
    pugi::xml_node doc = like.root();
    for (pugi::xml_node h : m_scratch) {
      if (h.parent() == doc) {
        return h;
      }
    }
    return m_scratch.emplace_back(doc.append_child(pugi::node_element));
  }

  pugi::xml_node revision(pugi::xml_node like, std::string_view local) {
    pugi::xml_node e = element(like, local);
    // A default namespace does not apply to attributes. If `like` has no prefix, the new element
    // therefore declares `w` itself and uses it for its attributes; otherwise the prefix of `like`
    // serves for both.
    const std::string prefix = prefixOf(like).empty() ? std::string("w") : std::string(prefixOf(like));
    if (prefixOf(like).empty()) {
      e.append_attribute("xmlns:w").set_value(W);
    }
    e.append_attribute((prefix + ":id").c_str()).set_value(static_cast<long long>(++m_id));
    e.append_attribute((prefix + ":author").c_str()).set_value(REVISION_AUTHOR.toUtf8().constData());
    e.append_attribute((prefix + ":date").c_str()).set_value(m_date.toUtf8().constData());
    return e;
  }

  pugi::xml_node element(pugi::xml_node like, std::string_view local) {
    return scratch(like).append_child(nameLike(like, local).c_str());
  }

  void addText(pugi::xml_node run, std::string_view local, const QString &text) {
    pugi::xml_node t = run.append_child(nameLike(run, local).c_str());
    // Without this attribute Word drops spaces at the ends of the text, and removed text often
    // begins with one, such as " two".
    t.append_attribute("xml:space").set_value("preserve");
    t.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
  }

  // w:del holding one run with a copy of `rPr` and the removed text.
  pugi::xml_node deletedRun(pugi::xml_node like, pugi::xml_node rPr, const QString &text) {
    pugi::xml_node del = revision(like, "del");
    pugi::xml_node r = del.append_child(nameLike(like, "r").c_str());
    if (rPr) {
      r.append_copy(rPr);
    }
    addText(r, "delText", text);
    return del;
  }

  bool needsRebuild(int pieceIndex) const {
    const MarkPiece &p = m_pieces[static_cast<size_t>(pieceIndex)];
    const auto t = m_textOfPiece.find(pieceIndex);
    if (t == m_textOfPiece.end()) {
      // A piece that is not a text element cannot be cut, so the flag of its first character
      // decides for the whole of it.
      return flagged(p.s);
    }
    if (!m_plan.deletions[static_cast<size_t>(t->second)].empty()) {
      return true;
    }
    for (int k = p.s; k < p.e; ++k) {
      if (flagged(k)) {
        return true;
      }
    }
    return false;
  }

  // The runs are all chosen first: rebuilding moves and frees the elements the pieces name.
  void rebuildRuns() {
    std::vector<pugi::xml_node> runs;
    std::unordered_set<const void *> chosen;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
      pugi::xml_node run = m_pieces[i].el.parent();
      // Pieces whose parent is not a run are left alone, and a run holding several changed pieces
      // is chosen once.
      if (localName(run) == "r" && !chosen.count(run.internal_object()) &&
          needsRebuild(static_cast<int>(i))) {
        chosen.insert(run.internal_object());
        runs.push_back(run);
      }
    }
    for (pugi::xml_node run : runs) {
      rebuild(run);
    }
  }

  static bool isPicture(pugi::xml_node n) {
    const std::string_view name = localName(n);
    return n.type() == pugi::node_element &&
           (name == "drawing" || name == "pict" || name == "object" || name == "AlternateContent");
  }

  // Lists the run's children in order, text elements cut into parts and other children whole. The
  // run properties are left out because rebuild() copies them onto each run it makes.
  std::vector<Item> items(pugi::xml_node run) const {
    std::vector<Item> out;
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && localName(c) == "rPr") {
        continue;
      }
      const auto found = m_pieceOf.find(c.internal_object());
      if (found == m_pieceOf.end()) {
        Item item{Item::Node, c, {}, {}};
        if (isPicture(c)) {
          // A fixed state keeps a picture from being taken for an insertion because of inserted
          // text beside it in the run.
          item.inserted = false;
        }
        out.push_back(std::move(item));
        continue;
      }
      const MarkPiece &p = m_pieces[static_cast<size_t>(found->second)];
      const auto t = m_textOfPiece.find(found->second);
      if (t == m_textOfPiece.end()) {
        out.push_back({Item::Node, c, {}, flagged(p.s)});
        continue;
      }
      cutText(p, m_plan.deletions[static_cast<size_t>(t->second)], out);
    }
    return out;
  }

  // Cuts one text element wherever the insertion flag changes or a deletion sits. For "hello" at
  // 10 to 15, with flags set from 12 and a deletion "y" at 12, the cuts are 10, 12 and 15, giving
  // "he" as kept, "y" as deleted and "llo" as inserted.
  void cutText(const MarkPiece &p, const std::vector<InlineDeletion> &dels,
               std::vector<Item> &out) const {
    QString text;
    for (pugi::xml_node c = p.el.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        text += QString::fromUtf8(c.value());
      }
    }
    // The cuts index this text by offsets relative to `p.s`, so a different length would put them
    // at the wrong characters.
    if (text.size() != p.e - p.s) {
      throw std::runtime_error("a text element no longer matches its piece");
    }
    // The end is a cut too, so a deletion at `p.e` comes out after the last stretch. An empty
    // element has a single cut and yields nothing but its deletions.
    std::set<int> cuts{p.s, p.e};
    for (const InlineDeletion &d : dels) {
      cuts.insert(d.at);
    }
    for (int k = p.s + 1; k < p.e; ++k) {
      if (flagged(k) != flagged(k - 1)) {
        cuts.insert(k);
      }
    }
    for (auto it = cuts.begin(); it != cuts.end(); ++it) {
      for (const InlineDeletion &d : dels) {
        if (d.at == *it) {
          out.push_back({Item::Deletion, {}, d.text, std::nullopt});
        }
      }
      const auto next = std::next(it);
      if (next != cuts.end()) {
        out.push_back({Item::Text, {}, text.mid(*it - p.s, *next - *it), flagged(*it)});
      }
    }
  }

  // Replaces a run with a sequence of runs, insertions and deletions in the same order. For a note
  // reference followed by inserted text, the forward pass finds no earlier state and the backward
  // pass gives the reference the text's state, so both end up in one insertion.
  void rebuild(pugi::xml_node run) {
    std::vector<Item> list = items(run);
    // Items without a state of their own (field characters, note references…) go with the
    // nearest earlier item that has one, else the nearest later one.
    std::optional<bool> last;
    for (Item &item : list) {
      if (item.kind == Item::Deletion) {
        continue;
      }
      if (item.inserted) {
        last = item.inserted;
      } else if (last) {
        item.inserted = last;
      }
    }
    std::optional<bool> later;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->kind == Item::Deletion) {
        continue;
      }
      if (it->inserted) {
        later = it->inserted;
      } else {
        // With no state on either side the item counts as kept. From here on every item but a
        // deletion has a value, which the dereferences below rely on.
        it->inserted = later.value_or(false);
      }
    }

    pugi::xml_node rPr = kid(run, "rPr");
    pugi::xml_node parent = run.parent();
    pugi::xml_node current;
    bool currentInserted = false;
    for (Item &item : list) {
      if (item.kind == Item::Deletion) {
        // Closes the open run, so that content after the deletion starts a new one behind it
        // instead of joining the run in front.
        current = {};
        place(parent, run, deletedRun(run, rPr, item.text));
        continue;
      }
      if (!current || *item.inserted != currentInserted) {
        currentInserted = *item.inserted;
        current = element(run, "r");
        for (pugi::xml_attribute a : run.attributes()) {
          current.append_attribute(a.name()).set_value(a.value());
        }
        if (rPr) {
          current.append_copy(rPr);
        }
        if (currentInserted) {
          pugi::xml_node ins = revision(run, "ins");
          // Moving keeps the node itself, so `current` still names the run inside the insertion
          // and later items can be added to it.
          ins.append_move(current);
          place(parent, run, ins);
          m_insertions.push_back(ins);
        } else {
          place(parent, run, current);
        }
      }
      if (item.kind == Item::Text) {
        addText(current, "t", item.text);
      } else {
        current.append_move(item.node);
      }
    }
    // The old run is the reference point for each placement, so it can go only after the last
    // item.
    parent.remove_child(run);
  }

  // Moves a node made in the scratch area into the part, before `ref`.
  void place(pugi::xml_node parent, pugi::xml_node ref, pugi::xml_node made) {
    parent.insert_move_before(made, ref);
    m_made.insert(made.internal_object());
  }

  // Merges an insertion into the one directly before it. Since they are visited in document order,
  // a chain A, B, C collapses into A: B is emptied into A and removed, after which C has A as its
  // previous sibling.
  void joinInsertions() {
    for (pugi::xml_node ins : m_insertions) {
      pugi::xml_node prev = ins.previous_sibling();
      // Only insertions made here are joined, so ones already in the part keep their own author
      // and date. Anything in between, a deletion included, keeps two insertions apart and their
      // order intact.
      if (!prev || !m_made.count(prev.internal_object()) || localName(prev) != "ins") {
        continue;
      }
      while (pugi::xml_node c = ins.first_child()) {
        prev.append_move(c);
      }
      m_made.erase(ins.internal_object());
      ins.parent().remove_child(ins);
    }
  }

  // Records the paragraph mark as inserted. Word's schema fixes the places: `pPr` comes first in
  // the paragraph, its `rPr` stands before `sectPr` and `pPrChange`, and the revision mark comes
  // first within `rPr`.
  void markInsertedParagraph(pugi::xml_node p) {
    pugi::xml_node pPr = kid(p, "pPr");
    if (!pPr) {
      pPr = p.prepend_child(nameLike(p, "pPr").c_str());
    }
    pugi::xml_node rPr = kid(pPr, "rPr");
    if (!rPr) {
      pugi::xml_node ref = kid(pPr, "sectPr");
      if (!ref) {
        ref = kid(pPr, "pPrChange");
      }
      rPr = ref ? pPr.insert_child_before(nameLike(p, "rPr").c_str(), ref)
                : pPr.append_child(nameLike(p, "rPr").c_str());
    }
    rPr.prepend_move(revision(p, "ins"));
  }

  void addDeletedParagraphs(const DeletedParagraphs &g, pugi::xml_node before) {
    // For a group without an anchor, `m_fallback` is already set, because run() asks for the
    // insertion point of each group first.
    pugi::xml_node anchor =
        g.para >= 0 ? m_plan.paras[static_cast<size_t>(g.para)] : m_fallback;
    pugi::xml_node parent = anchor.parent();
    // Each line becomes a paragraph placed before the same node, so the lines keep their order.
    for (const QString &text : g.texts) {
      pugi::xml_node p = element(anchor, "p");
      pugi::xml_node pPr;
      if (pugi::xml_node own = kid(anchor, "pPr"); own && g.para >= 0) {
        pPr = p.append_copy(own);
        // The copy takes the neighbour's layout only. A copied `sectPr` would add a second section
        // break, and `rPr` is made anew below to hold the deletion mark.
        for (const char *drop : {"sectPr", "rPr", "pPrChange"}) {
          while (pugi::xml_node c = kid(pPr, drop)) {
            pPr.remove_child(c);
          }
        }
      } else {
        pPr = p.append_child(nameLike(anchor, "pPr").c_str());
      }
      // The paragraph mark is deleted along with the text; otherwise accepting the changes would
      // leave an empty paragraph behind.
      pPr.append_child(nameLike(anchor, "rPr").c_str()).append_move(revision(anchor, "del"));
      p.append_move(deletedRun(anchor, g.rPr, text));
      if (before) {
        parent.insert_move_before(p, before);
      } else {
        parent.append_move(p);
      }
    }
  }

  const DocumentModel &m_b;
  const std::vector<MarkPiece> &m_pieces;
  RevisionPlan m_plan;
  QString m_date;
  pugi::xml_node m_body;
  pugi::xml_node m_fallback;
  std::vector<pugi::xml_node> m_scratch; // one holder per part
  qint64 m_id = 0;
  std::unordered_map<const void *, int> m_pieceOf; // element → piece
  std::unordered_map<int, int> m_textOfPiece;       // piece → text element
  std::vector<pugi::xml_node> m_insertions;         // made while rebuilding, in order
  // Nodes that place() put into the parts, by address; joinInsertions() tells its own neighbours
  // from older content by it.
  std::unordered_set<const void *> m_made;
};

} // namespace

QString revisionDate(const QDateTime &when) {
  // The conversion comes before formatting because the `Z` is written literally: 14:30 at UTC+2
  // gives 12:30:00Z.
  return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

void markRevisions(const DocumentModel &a, const DocumentModel &b,
                   const std::vector<MarkPiece> &pieces, const std::vector<Hunk> &hunks,
                   const QString &date, pugi::xml_node body) {
  Marker(b, pieces, planRevisions(a, b, pieces, hunks), date, body).run();
}

} // namespace tessaro
