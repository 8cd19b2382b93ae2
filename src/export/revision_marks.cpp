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
  pugi::xml_node node;                      // Node
  QString text;                             // Text
  const InlineDeletion *deletion = nullptr; // Deletion
  std::optional<int> inserted;              // as RevisionPlan::insB
};

// Deleted runs placed side by side, and where a deletion cuts its paragraph in two.
struct PlacedDeletion {
  std::vector<pugi::xml_node> nodes; // siblings, in order
  const InlineDeletion *deletion = nullptr;
  pugi::xml_node cut; // the first node of the part after the cut, when it cuts
};

bool isProps(pugi::xml_node n) { return localName(n).ends_with("Pr"); }

// The properties of the original copied for the new version: without the marks of its own
// changes, without a section break; only when both name the namespace alike.
pugi::xml_node copyProps(pugi::xml_node into, pugi::xml_node props, pugi::xml_node like) {
  if (!props || prefixOf(props) != prefixOf(like)) {
    return {};
  }
  pugi::xml_node copy = into.append_copy(props);
  static const std::vector<const char *> PARAGRAPH_DROPS{"sectPr", "rPr", "pPrChange"};
  static const std::vector<const char *> RUN_DROPS{"rPrChange"};
  for (const char *drop : localName(copy) == "pPr" ? PARAGRAPH_DROPS : RUN_DROPS) {
    while (pugi::xml_node c = kid(copy, drop)) {
      copy.remove_child(c);
    }
  }
  return copy;
}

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
    if (body && seen.insert(body.root().internal_object()).second) {
      roots.push_back(body.root());
    }
    m_id = largestId(roots);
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

  // Returns the documents (the root nodes of the parts) that received revisions.
  std::vector<pugi::xml_node> run() {
    const auto newParas = entirelyNewParagraphs();
    const std::vector<pugi::xml_node> newRows = entirelyNew(rowOf);
    const std::vector<pugi::xml_node> newCells = entirelyNewCells(newRows);
    // Where each group of deleted paragraphs goes, taken before any paragraph is added.
    std::vector<pugi::xml_node> before;
    for (const DeletedParagraphs &g : m_plan.groups) {
      before.push_back(insertionPoint(g));
    }
    const std::vector<pugi::xml_node> splits = insertedMarks();
    rebuildRuns();
    joinInsertions();
    finishDeletions();
    for (const auto &[p, kind] : newParas) {
      markInsertedParagraph(p, kind);
    }
    for (pugi::xml_node p : splits) {
      if (std::none_of(newParas.begin(), newParas.end(), [&](const auto &n) { return n.first == p; })) {
        markInsertedParagraph(p, 1);
      }
    }
    for (size_t i = 0; i < m_plan.groups.size(); ++i) {
      addDeletedParagraphs(m_plan.groups[i], before[i]);
    }
    for (pugi::xml_node tr : newRows) {
      rowProps(tr).append_move(revision(tr, "ins"));
      touch(tr);
    }
    for (const DeletedRows &g : m_plan.rows) {
      addDeletedCopies(g.row, g.after, g.original, rowProps, "del");
    }
    for (pugi::xml_node tc : newCells) {
      cellProps(tc).append_move(revision(tc, "cellIns"));
      touch(tc);
    }
    for (const DeletedCells &g : m_plan.cells) {
      addDeletedCopies(g.cell, g.after, g.original, cellProps, "cellDel");
    }
    markMoves();
    freePlainTextControls();
    for (const FormerProps &f : m_plan.formerProps) {
      recordFormerProps(f);
    }
    return m_touched;
  }

private:
  bool flagged(int k) const { return m_plan.insB[static_cast<size_t>(k)] != 0; }
  int state(int k) const { return m_plan.insB[static_cast<size_t>(k)]; }

  static pugi::xml_node elementBeside(pugi::xml_node n, bool next) {
    do {
      n = next ? n.next_sibling() : n.previous_sibling();
    } while (n && n.type() != pugi::node_element);
    return n;
  }

  // The paragraphs whose mark is to be marked inserted: every paragraph all of whose text is
  // inserted, but the last of its body, cell, header or footer, which has no mark of its own to
  // give back; for that one the mark of the kept paragraph before the added ones is inserted
  // instead, so that rejecting leaves no empty paragraph behind.
  // With each, the state (as RevisionPlan::insB) its mark takes: inserted, or moved there.
  std::vector<std::pair<pugi::xml_node, int>> entirelyNewParagraphs() const {
    std::vector<std::pair<pugi::xml_node, int>> out;
    std::unordered_map<const void *, int> added; // paragraph of the plan → state, 0: not all new
    for (size_t i = 0; i < m_plan.paras.size(); ++i) {
      bool any = false, all = !m_plan.paraHasDeletion[i];
      int kind = 0;
      for (int t : m_plan.paraTexts[i]) {
        const MarkPiece &piece =
            m_pieces[static_cast<size_t>(m_plan.texts[static_cast<size_t>(t)].piece)];
        for (int k = piece.s; k < piece.e && all; ++k) {
          if (!isTokenSpace(m_b.text.at(k).unicode())) {
            kind = any ? kind : state(k);
            any = true;
            all = flagged(k);
          }
        }
      }
      added.emplace(m_plan.paras[i].internal_object(), any && all ? kind : 0);
    }
    for (pugi::xml_node p : m_plan.paras) {
      const int kind = added.at(p.internal_object());
      if (!kind) {
        continue;
      }
      if (isNs(elementBeside(p, true), W, "p")) {
        out.emplace_back(p, kind);
        continue;
      }
      pugi::xml_node before = elementBeside(p, false);
      while (isNs(before, W, "p") && added.count(before.internal_object()) &&
             added.at(before.internal_object())) {
        before = elementBeside(before, false);
      }
      if (isNs(before, W, "p") && added.count(before.internal_object()) &&
          !kid(kid(before, "pPr"), "sectPr") &&
          std::none_of(out.begin(), out.end(), [&](const auto &o) { return o.first == before; })) {
        out.emplace_back(before, kind);
      }
    }
    return out;
  }

  // The paragraphs whose marks the plan inserts where the new version splits or adds empty
  // paragraphs, found before any paragraph is added.
  std::vector<pugi::xml_node> insertedMarks() const {
    std::vector<pugi::xml_node> out;
    for (const InsertedMarks &m : m_plan.insertedMarks) {
      pugi::xml_node p = m.para;
      for (int k = 0; k < m.from && p; ++k) {
        p = followingParagraph(p);
      }
      for (int k = 0; k < m.count && p; ++k) {
        out.push_back(p);
        p = followingParagraph(p);
      }
    }
    return out;
  }

  // The original's paragraph properties as the paragraph's former ones (w:pPrChange, last in its
  // w:pPr), without the mark's run properties, a section break or changes of their own.
  void recordFormerProps(const FormerProps &f) {
    pugi::xml_node para = f.para;
    pugi::xml_node pPr = kid(para, "pPr");
    if (!pPr) {
      pPr = para.prepend_child(nameLike(para, "pPr").c_str());
    }
    pugi::xml_node change = revision(para, "pPrChange");
    pugi::xml_node former = change.append_child(nameLike(para, "pPr").c_str());
    for (pugi::xml_node c = f.pPr.first_child(); c; c = c.next_sibling()) {
      const std::string_view name = localName(c);
      if (c.type() == pugi::node_element && name != "rPr" && name != "sectPr" &&
          name != "pPrChange") {
        former.append_copy(c);
      }
    }
    pPr.append_move(change);
    touch(para);
  }

  // Rows (or cells, with `cellOf`) all of whose text is inserted, with no removal written into
  // them.
  std::vector<pugi::xml_node> entirelyNew(pugi::xml_node (*holderOf)(pugi::xml_node)) const {
    std::vector<pugi::xml_node> holders;
    std::unordered_map<const void *, std::pair<bool, bool>> seen; // holder → any text, all inserted
    for (size_t i = 0; i < m_plan.paras.size(); ++i) {
      const pugi::xml_node holder = holderOf(m_plan.paras[i]);
      if (!holder) {
        continue;
      }
      auto [it, added] = seen.emplace(holder.internal_object(), std::pair{false, true});
      if (added) {
        holders.push_back(holder);
      }
      auto &[any, all] = it->second;
      all = all && !m_plan.paraHasDeletion[i];
      for (int t : m_plan.paraTexts[i]) {
        const MarkPiece &piece =
            m_pieces[static_cast<size_t>(m_plan.texts[static_cast<size_t>(t)].piece)];
        for (int k = piece.s; k < piece.e && all; ++k) {
          if (!isTokenSpace(m_b.text.at(k).unicode())) {
            any = true;
            all = flagged(k);
          }
        }
      }
    }
    std::erase_if(holders, [&](pugi::xml_node h) {
      const auto &[any, all] = seen.at(h.internal_object());
      return !(any && all);
    });
    return holders;
  }

  // The cells a kept row gained: their text is inserted, the cell is too.
  std::vector<pugi::xml_node> entirelyNewCells(const std::vector<pugi::xml_node> &newRows) const {
    std::vector<pugi::xml_node> cells = entirelyNew(cellOf);
    std::erase_if(cells, [&](pugi::xml_node tc) {
      return std::find(newRows.begin(), newRows.end(), tc.parent()) != newRows.end();
    });
    return cells;
  }

  // The cell's w:tcPr, made first when it has none.
  static pugi::xml_node cellProps(pugi::xml_node tc) {
    pugi::xml_node own = kid(tc, "tcPr");
    return own ? own : tc.prepend_child(nameLike(tc, "tcPr").c_str());
  }

  // The row's w:trPr, made where it goes (after w:tblPrEx, else first) when it has none.
  static pugi::xml_node rowProps(pugi::xml_node tr) {
    if (pugi::xml_node own = kid(tr, "trPr")) {
      return own;
    }
    const std::string name = nameLike(tr, "trPr");
    pugi::xml_node ex = kid(tr, "tblPrEx");
    return ex ? tr.insert_child_after(name.c_str(), ex) : tr.prepend_child(name.c_str());
  }

  // Copies of the original's rows (or cells) beside `beside` of the new version, every run and
  // paragraph mark in them deleted, the row (or cell) too: `mark` in the properties `props` gives.
  void addDeletedCopies(pugi::xml_node beside, bool after,
                        const std::vector<pugi::xml_node> &originals,
                        pugi::xml_node (*props)(pugi::xml_node), std::string_view mark) {
    pugi::xml_node last = beside;
    for (pugi::xml_node original : originals) {
      pugi::xml_node copy = scratch(beside).append_copy(original);
      deleteContent(copy);
      props(copy).append_move(revision(beside, mark));
      if (after) {
        last = beside.parent().insert_move_after(copy, last);
      } else {
        beside.parent().insert_move_before(copy, beside);
      }
    }
    touch(beside);
  }

  // The original's own marks leave a copied row (its bookmarks and comments would be doubled);
  // what remains is deleted.
  void deleteContent(pugi::xml_node tr) {
    static const std::vector<const char *> DROP{"bookmarkStart",
                                                "bookmarkEnd",
                                                "commentRangeStart",
                                                "commentRangeEnd",
                                                "commentReference",
                                                "trPrChange",
                                                "tcPrChange",
                                                "pPrChange",
                                                "rPrChange",
                                                "del",
                                                "moveFrom",
                                                "moveFromRangeStart",
                                                "moveFromRangeEnd",
                                                "moveToRangeStart",
                                                "moveToRangeEnd",
                                                "ins",
                                                "moveTo",
                                                "cellIns",
                                                "cellDel",
                                                "cellMerge",
                                                "proofErr"};
    std::vector<pugi::xml_node> drop, unwrapped, runs, paras;
    std::vector<pugi::xml_node> stack{tr};
    while (!stack.empty()) {
      pugi::xml_node n = stack.back();
      stack.pop_back();
      const std::string_view name = localName(n);
      if (n != tr &&
          std::any_of(DROP.begin(), DROP.end(), [&](const char *d) { return name == d; })) {
        const bool keep = name == "ins" || name == "moveTo";
        (keep && !isProps(n.parent()) ? unwrapped : drop).push_back(n);
        if (!keep) {
          continue;
        }
      } else if (name == "r") {
        runs.push_back(n);
      } else if (name == "p") {
        paras.push_back(n);
      } else if (name == "t" || name == "instrText") {
        n.set_name(nameLike(n, name == "t" ? "delText" : "delInstrText").c_str());
      }
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
          stack.push_back(c);
        }
      }
    }
    for (pugi::xml_node n : drop) {
      n.parent().remove_child(n);
    }
    for (pugi::xml_node n : unwrapped) {
      while (pugi::xml_node c = n.first_child()) {
        n.parent().insert_move_before(c, n);
      }
      n.parent().remove_child(n);
    }
    for (pugi::xml_node r : runs) {
      pugi::xml_node del = r.parent().insert_move_before(revision(r, "del"), r);
      del.append_move(r);
    }
    for (pugi::xml_node p : paras) {
      markParagraph(p, "del");
    }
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
    const std::string prefix =
        prefixOf(like).empty() ? std::string("w") : std::string(prefixOf(like));
    if (prefixOf(like).empty()) {
      e.append_attribute("xmlns:w").set_value(W);
    }
    e.append_attribute((prefix + ":id").c_str()).set_value(static_cast<long long>(++m_id));
    e.append_attribute((prefix + ":author").c_str())
        .set_value(REVISION_AUTHOR.toUtf8().constData());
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

  // w:del holding the removed runs, each with its own properties (those of `rPr` when the
  // original's are not known), its text and its copied tabs and breaks.
  pugi::xml_node deletedRuns(pugi::xml_node like, pugi::xml_node rPr,
                             const std::vector<RemovedRun> &runs, int move) {
    pugi::xml_node del = revision(like, move < 0 ? "del" : "moveFrom");
    if (move >= 0) {
      m_moveFrom[move].push_back(del);
    }
    for (const RemovedRun &run : runs) {
      pugi::xml_node r = del.append_child(nameLike(like, "r").c_str());
      if (!copyProps(r, run.rPr, like) && rPr) {
        r.append_copy(rPr);
      }
      for (const RemovedBit &bit : run.bits) {
        if (bit.unit && prefixOf(bit.unit) == prefixOf(like)) {
          r.append_copy(bit.unit);
        } else {
          addText(r, "delText", bit.unit ? QStringLiteral(" ") : bit.text);
        }
      }
    }
    return del;
  }

  // A new paragraph whose mark is deleted, with the properties of the removed one (those of
  // `fallback` when the original's paragraph is not known).
  pugi::xml_node deletedMarkParagraph(pugi::xml_node like, const RemovedParagraph &removed,
                                      pugi::xml_node fallback, int move) {
    pugi::xml_node p = element(like, "p");
    pugi::xml_node own = copyProps(p, removed.pPr, like);
    if (!own && !removed.known) {
      own = copyProps(p, fallback, like);
    }
    if (!own) {
      own = p.append_child(nameLike(like, "pPr").c_str());
    }
    pugi::xml_node mark = own.append_child(nameLike(like, "rPr").c_str())
                              .append_move(revision(like, move < 0 ? "del" : "moveFrom"));
    if (move >= 0) {
      m_moveMarks[move].push_back(mark);
    }
    return p;
  }

  bool needsRebuild(int pieceIndex) const {
    const MarkPiece &p = m_pieces[static_cast<size_t>(pieceIndex)];
    if (!m_plan.deletions[static_cast<size_t>(pieceIndex)].empty()) {
      return true;
    }
    if (!isTextElement(p.el)) {
      return flagged(p.s);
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

  std::vector<Item> items(pugi::xml_node run) const {
    std::vector<Item> out;
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && localName(c) == "rPr") {
        continue;
      }
      const auto found = m_pieceOf.find(c.internal_object());
      if (found == m_pieceOf.end()) {
        Item item{Item::Node, c, {}, nullptr, {}};
        if (isPicture(c)) {
          item.inserted = 0;
        }
        out.push_back(std::move(item));
        continue;
      }
      const MarkPiece &p = m_pieces[static_cast<size_t>(found->second)];
      const std::vector<InlineDeletion> &dels =
          m_plan.deletions[static_cast<size_t>(found->second)];
      if (isTextElement(p.el)) {
        cutText(p, dels, out);
        continue;
      }
      // A single unit: removed text stands before or after it as a whole.
      for (bool before : {true, false}) {
        for (const InlineDeletion &d : dels) {
          if ((d.at == p.s) == before) {
            out.push_back({Item::Deletion, {}, {}, &d, std::nullopt});
          }
        }
        if (before) {
          out.push_back({Item::Node, c, {}, nullptr, state(p.s)});
        }
      }
    }
    return out;
  }

  void cutText(const MarkPiece &p, const std::vector<InlineDeletion> &dels,
               std::vector<Item> &out) const {
    QString text;
    for (pugi::xml_node c = p.el.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        text += QString::fromUtf8(c.value());
      }
    }
    if (text.size() != p.e - p.s) {
      throw std::runtime_error("a text element no longer matches its piece");
    }
    std::set<int> cuts{p.s, p.e};
    for (const InlineDeletion &d : dels) {
      cuts.insert(d.at);
    }
    for (int k = p.s + 1; k < p.e; ++k) {
      if (state(k) != state(k - 1)) {
        cuts.insert(k);
      }
    }
    for (auto it = cuts.begin(); it != cuts.end(); ++it) {
      for (const InlineDeletion &d : dels) {
        if (d.at == *it) {
          out.push_back({Item::Deletion, {}, {}, &d, std::nullopt});
        }
      }
      const auto next = std::next(it);
      if (next != cuts.end()) {
        out.push_back({Item::Text, {}, text.mid(*it - p.s, *next - *it), nullptr, state(*it)});
      }
    }
  }

  void rebuild(pugi::xml_node run) {
    std::vector<Item> list = items(run);
    // Items without a state of their own (field characters, note references…) go with the
    // nearest earlier item that has one, else the nearest later one.
    std::optional<int> last;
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
    std::optional<int> later;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (it->kind == Item::Deletion) {
        continue;
      }
      if (it->inserted) {
        later = it->inserted;
      } else {
        it->inserted = later.value_or(0);
      }
    }

    pugi::xml_node rPr = kid(run, "rPr");
    pugi::xml_node parent = run.parent();
    pugi::xml_node current;
    int currentInserted = 0;
    for (Item &item : list) {
      if (item.kind == Item::Deletion) {
        current = {};
        placeDeletion(parent, run, rPr, *item.deletion);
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
          pugi::xml_node ins = revision(run, currentInserted == 1 ? "ins" : "moveTo");
          ins.append_move(current);
          place(parent, run, ins);
          m_insertions.push_back({ins, currentInserted});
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
    parent.remove_child(run);
  }

  // Moves a node made in the scratch area into the part, before `ref`.
  void place(pugi::xml_node parent, pugi::xml_node ref, pugi::xml_node made) {
    parent.insert_move_before(made, ref);
    m_made.insert(made.internal_object());
    touch(parent);
  }

  void touch(pugi::xml_node n) {
    const pugi::xml_node doc = n.root();
    if (std::find(m_touched.begin(), m_touched.end(), doc) == m_touched.end()) {
      m_touched.push_back(doc);
    }
  }

  // The deleted runs of one inline deletion; when it spans paragraphs, the runs of its first and
  // last paragraph with the cut between them.
  void placeDeletion(pugi::xml_node parent, pugi::xml_node ref, pugi::xml_node rPr,
                     const InlineDeletion &d) {
    PlacedDeletion placed{{}, &d, {}};
    const auto put = [&](pugi::xml_node n) {
      place(parent, ref, n);
      placed.nodes.push_back(n);
    };
    if (!d.paras.front().runs.empty()) {
      put(deletedRuns(ref, rPr, d.paras.front().runs, d.move));
    }
    if (d.paras.size() > 1) {
      // An empty run marks the cut until it is made.
      placed.cut = element(ref, "r");
      m_cutMarks.push_back(placed.cut);
      put(placed.cut);
      if (!d.paras.back().runs.empty()) {
        put(deletedRuns(ref, rPr, d.paras.back().runs, d.move));
      }
    }
    m_deletions.push_back(std::move(placed));
  }

  // A deletion at the very edge of a link, field or content control that the removed text was not
  // in goes just outside it.
  void leaveWrappers(PlacedDeletion &d) {
    if (d.deletion->nested || d.nodes.empty()) {
      return;
    }
    for (;;) {
      pugi::xml_node parent = d.nodes.front().parent();
      if (!isRunWrapper(parent)) {
        return;
      }
      pugi::xml_node outer = localName(parent) == "sdtContent" ? parent.parent() : parent;
      const auto contentBeside = [](pugi::xml_node n, bool next) {
        for (n = next ? n.next_sibling() : n.previous_sibling(); n;
             n = next ? n.next_sibling() : n.previous_sibling()) {
          if (n.type() == pugi::node_element && !isProps(n)) {
            return n;
          }
        }
        return pugi::xml_node();
      };
      if (!contentBeside(d.nodes.back(), true)) {
        pugi::xml_node after = outer;
        for (pugi::xml_node n : d.nodes) {
          after = outer.parent().insert_move_after(n, after);
        }
      } else if (!contentBeside(d.nodes.front(), false)) {
        for (pugi::xml_node n : d.nodes) {
          outer.parent().insert_move_before(n, outer);
        }
      } else {
        return;
      }
    }
  }

  // Cuts the paragraph before `d.cut`: the part before becomes a paragraph of its own with the
  // original's properties and a deleted mark, the removed paragraphs between follow it whole.
  void cutParagraph(const PlacedDeletion &d) {
    pugi::xml_node p = d.cut.parent();
    const std::vector<RemovedParagraph> &paras = d.deletion->paras;
    if (!isNs(p, W, "p")) {
      // Inside a link or control the paragraph cannot be cut: the paragraphs between are
      // written inline.
      for (size_t i = 1; i + 1 < paras.size(); ++i) {
        if (!paras[i].runs.empty()) {
          place(d.cut.parent(), d.cut, deletedRuns(d.cut, {}, paras[i].runs, d.deletion->move));
        }
      }
      return;
    }
    pugi::xml_node ownProps = kid(p, "pPr");
    pugi::xml_node first = deletedMarkParagraph(p, paras.front(), ownProps, d.deletion->move);
    for (pugi::xml_node c = p.first_child(); c && c != d.cut;) {
      pugi::xml_node next = c.next_sibling();
      if (c != ownProps) {
        first.append_move(c);
      }
      c = next;
    }
    p.parent().insert_move_before(first, p);
    touch(p);
    for (size_t i = 1; i + 1 < paras.size(); ++i) {
      pugi::xml_node middle = deletedMarkParagraph(p, paras[i], ownProps, d.deletion->move);
      if (!paras[i].runs.empty()) {
        middle.append_move(deletedRuns(p, {}, paras[i].runs, d.deletion->move));
      }
      p.parent().insert_move_before(middle, p);
    }
  }

  void finishDeletions() {
    for (PlacedDeletion &d : m_deletions) {
      leaveWrappers(d);
    }
    for (const PlacedDeletion &d : m_deletions) {
      if (d.cut) {
        cutParagraph(d);
      }
    }
    for (pugi::xml_node mark : m_cutMarks) {
      mark.parent().remove_child(mark);
    }
  }

  void joinInsertions() {
    std::unordered_map<const void *, int> stateOf;
    for (const auto &[ins, kind] : m_insertions) {
      stateOf[ins.internal_object()] = kind;
    }
    for (const auto &[ins, kind] : m_insertions) {
      pugi::xml_node prev = ins.previous_sibling();
      const auto found = prev ? stateOf.find(prev.internal_object()) : stateOf.end();
      if (found == stateOf.end() || found->second != kind ||
          !m_made.count(prev.internal_object())) {
        if (kind >= 2) {
          m_moveTo[kind - 2].push_back(ins);
        }
        continue;
      }
      while (pugi::xml_node c = ins.first_child()) {
        prev.append_move(c);
      }
      m_made.erase(ins.internal_object());
      stateOf.erase(ins.internal_object());
      ins.parent().remove_child(ins);
    }
  }

  // Every move's two halves get their range marks, named alike; a half that found nowhere to
  // stand as content is written as a plain deletion or insertion instead.
  void markMoves() {
    for (int m = 0; m < m_plan.moves; ++m) {
      std::vector<pugi::xml_node> &from = m_moveFrom[m], &to = m_moveTo[m];
      const bool paired = !from.empty() && !to.empty();
      for (auto &[half, plain] : {std::pair{&from, "del"}, std::pair{&to, "ins"}}) {
        if (!paired) {
          for (pugi::xml_node n : *half) {
            n.set_name(nameLike(n, plain).c_str());
          }
          for (pugi::xml_node n : m_moveMarks[m]) {
            if (localName(n) == (half == &from ? "moveFrom" : "moveTo")) {
              n.set_name(nameLike(n, plain).c_str());
            }
          }
          continue;
        }
        const std::string kind = half == &from ? "moveFrom" : "moveTo";
        pugi::xml_node first = half->front(), last = half->back();
        pugi::xml_node start = revision(first, kind + "RangeStart");
        const std::string name =
            std::string(wa(start, "id").name())
                .replace(std::string(wa(start, "id").name()).size() - 2, 2, "name");
        start.append_attribute(name.c_str()).set_value(("move" + std::to_string(m + 1)).c_str());
        pugi::xml_node end = element(first, kind + "RangeEnd");
        end.append_attribute(wa(start, "id").name()).set_value(wa(start, "id").value());
        first.parent().insert_move_before(start, first);
        last.parent().insert_move_after(end, last);
      }
    }
  }

  // LibreOffice reads a plain-text content control as a field, whose text can hold no revision:
  // the revisions in it would be lost. A control that received some becomes an ordinary one.
  void freePlainTextControls() {
    for (pugi::xml_node doc : m_touched) {
      for (pugi::xml_node sdt : allNamed(doc, "sdt", W)) {
        pugi::xml_node plain = kid(kid(sdt, "sdtPr"), "text");
        if (!plain) {
          continue;
        }
        const auto marks =
            groupsNamed(kid(sdt, "sdtContent"), {"ins", "del", "moveFrom", "moveTo"}, W);
        if (std::any_of(marks.begin(), marks.end(), [](const auto &m) { return !m.empty(); })) {
          plain.parent().remove_child(plain);
        }
      }
    }
  }

  void markInsertedParagraph(pugi::xml_node p, int kind) {
    pugi::xml_node mark = markParagraph(p, kind == 1 ? "ins" : "moveTo");
    if (kind >= 2) {
      m_moveMarks[kind - 2].push_back(mark);
    }
    touch(p);
  }

  // A w:ins or w:del first in the paragraph mark's properties.
  pugi::xml_node markParagraph(pugi::xml_node p, std::string_view kind) {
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
    return rPr.prepend_move(revision(p, kind));
  }

  // Whether a paragraph or table follows `p` in its body, cell, header or footer.
  static bool contentAfter(pugi::xml_node p) {
    for (pugi::xml_node n = elementBeside(p, true); n; n = elementBeside(n, true)) {
      if (isNs(n, W, "p") || isNs(n, W, "tbl") || isNs(n, W, "sdt")) {
        return true;
      }
    }
    return false;
  }

  static bool isEmptyParagraph(pugi::xml_node p) {
    if (!isNs(p, W, "p")) {
      return false;
    }
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
      const std::string_view name = localName(c);
      if (c.type() == pugi::node_element && name != "pPr" && name != "bookmarkStart" &&
          name != "bookmarkEnd" && name != "proofErr") {
        return false;
      }
    }
    return true;
  }

  void addDeletedParagraphs(const DeletedParagraphs &g, pugi::xml_node before) {
    pugi::xml_node anchor = g.para >= 0 ? m_plan.paras[static_cast<size_t>(g.para)] : m_fallback;
    pugi::xml_node parent = anchor.parent();
    // Without the original's own properties, those of the paragraph beside them.
    const pugi::xml_node fallback = g.para >= 0 ? kid(anchor, "pPr") : pugi::xml_node();
    size_t count = g.paras.size();
    if (pugi::xml_node empty = elementBeside(anchor, true);
        g.intoEmpty && g.after && isEmptyParagraph(empty)) {
      --count;
      if (!g.paras.back().runs.empty()) {
        empty.append_move(deletedRuns(anchor, g.rPr, g.paras.back().runs, g.move));
      }
      before = empty;
      touch(empty);
    }
    // The last paragraph of a body, cell, header or footer keeps its mark: where the deleted
    // paragraphs would end it, the mark of the kept paragraph before them is deleted instead, and
    // the last one takes that paragraph's properties, with the original's as its former ones.
    const bool closing = g.after && g.para >= 0 && count == g.paras.size() && count > 0 &&
                         !kid(kid(anchor, "pPr"), "sectPr") && !contentAfter(anchor);
    for (size_t i = 0; i < count; ++i) {
      const RemovedParagraph &removed = g.paras[i];
      const bool last = closing && i + 1 == count;
      pugi::xml_node p = last ? element(anchor, "p")
                              : deletedMarkParagraph(anchor, removed, fallback, g.move);
      if (last) {
        copyProps(p, kid(anchor, "pPr"), anchor);
        pugi::xml_node mark = markParagraph(anchor, g.move < 0 ? "del" : "moveFrom");
        if (g.move >= 0) {
          m_moveMarks[g.move].push_back(mark);
        }
        if (removed.known) {
          recordFormerProps({p, removed.pPr});
        }
      }
      if (!removed.runs.empty()) {
        p.append_move(deletedRuns(anchor, g.rPr, removed.runs, g.move));
      }
      if (before) {
        parent.insert_move_before(p, before);
      } else {
        parent.append_move(p);
      }
      touch(parent);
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
  std::unordered_map<const void *, int> m_pieceOf;          // element → piece
  std::vector<std::pair<pugi::xml_node, int>> m_insertions; // made while rebuilding, in order
  // Per move, the content of its halves in document order and the marks of its paragraphs.
  std::unordered_map<int, std::vector<pugi::xml_node>> m_moveFrom, m_moveTo, m_moveMarks;
  std::unordered_set<const void *> m_made;
  std::vector<pugi::xml_node> m_touched;
  std::vector<PlacedDeletion> m_deletions;
  std::vector<pugi::xml_node> m_cutMarks; // empty runs that only mark a cut, removed at the end
};

} // namespace

QString revisionDate(const QDateTime &when) {
  // The conversion comes before formatting because the `Z` is written literally: 14:30 at UTC+2
  // gives 12:30:00Z.
  return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::vector<pugi::xml_node> markRevisions(const DocumentModel &a, const DocumentModel &b,
                                          const std::vector<MarkPiece> &pieces,
                                          const std::vector<Hunk> &hunks, const QString &date,
                                          pugi::xml_node body) {
  return Marker(b, pieces, planRevisions(a, b, pieces, hunks), date, body).run();
}

} // namespace tessaro
