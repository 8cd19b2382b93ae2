// Where the differences go in the new version's parts, worked out before any element changes:
// which characters are inserted, at which text element every removed stretch is written, and
// which removed lines become whole deleted paragraphs.
#pragma once

#include "core/records.h"

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace tessaro {

// A piece of the new version that has an element: `s` and `e` are its offsets in the text the
// revisions are written against.
struct MarkPiece {
  pugi::xml_node el;
  int s = 0, e = 0;
};

// A w:t or w:delText piece, with the paragraph (index into RevisionPlan::paras) that holds it.
struct TextElement {
  int piece = 0;
  int para = 0;
};

// Removed text as the original held it, to be written as deleted runs: text, and the original's
// own single units (w:tab, w:br, w:sym, w:noBreakHyphen…) copied as they were.
struct RemovedBit {
  QString text;        // when `unit` is empty
  pugi::xml_node unit; // an element of the original, copied
};
struct RemovedRun {
  pugi::xml_node rPr; // the original run's properties, copied; empty: the anchor's run's
  std::vector<RemovedBit> bits;
};
// One paragraph of the original, or the part of it that was removed.
struct RemovedParagraph {
  pugi::xml_node pPr; // the original paragraph's properties, copied
  bool known = false; // the original's paragraph is known: without `pPr` it had none
  std::vector<RemovedRun> runs;
  bool blank() const;
};

// Removed text at an offset of one piece. One paragraph: it stays inline. Several: the
// paragraph of the new version is cut there, the first ends the part before the cut with a
// deleted paragraph mark, the ones between stand as deleted paragraphs, the last begins the part
// after the cut.
struct InlineDeletion {
  int at = 0; // offset in the new version's text
  std::vector<RemovedParagraph> paras;
  bool nested = false; // it stood inside a link, field or content control of the original
  int move = -1;       // the move it is the removal half of, if any
};

// Removed paragraphs written whole beside a paragraph of the new version.
struct DeletedParagraphs {
  int para = -1; // -1: the new version has no text element at all; they go into the body
  bool after = false;
  std::vector<RemovedParagraph> paras;
  pugi::xml_node rPr; // of the run holding the anchor, for runs whose own are not known
  // The last one's text goes into an empty paragraph that follows the anchor's, which stands for
  // it in the new version (its text removed, its mark kept).
  bool intoEmpty = false;
  int move = -1; // the move they are the removal half of, if any
};

// Whole rows of the original's tables that were removed, written as deleted rows before or after
// a row of the new version.
struct DeletedRows {
  pugi::xml_node row; // of the new version
  bool after = false;
  std::vector<pugi::xml_node> original; // the original's w:tr elements, in order
};

// Whole cells of a row of the original that the new version's row lost, written as deleted cells
// beside a cell of that row.
struct DeletedCells {
  pugi::xml_node cell; // of the new version
  bool after = false;
  std::vector<pugi::xml_node> original; // the original's w:tc elements, in order
};

// Paragraph marks of the new version to be marked inserted: those of the paragraphs `from` to
// `from + count - 1` places after `para` in the order of the text (0: `para` itself).
struct InsertedMarks {
  pugi::xml_node para;
  int from = 0, count = 0;
};

// A paragraph of the new version and the original's properties for it (empty: none), to be
// recorded as its former ones.
struct FormerProps {
  pugi::xml_node para;
  pugi::xml_node pPr;
};

struct RevisionPlan {
  // Per character of the new text, plus one: 0 kept, 1 inserted, 2 + m moved here by move m.
  std::vector<int> insB;
  int moves = 0;                           // moves written as moves, numbered from 0
  std::vector<TextElement> texts;          // in piece order
  std::vector<pugi::xml_node> paras;       // the paragraphs of the pieces, first seen first
  std::vector<int> piecePara;              // per piece, its paragraph
  std::vector<std::vector<int>> paraTexts; // per paragraph, its text elements in order
  // Per piece, in recording order. Text elements take them at any offset; another piece (a tab,
  // a symbol) only before or after itself.
  std::vector<std::vector<InlineDeletion>> deletions;
  std::vector<char> paraHasDeletion;
  std::vector<DeletedParagraphs> groups; // in recording order
  std::vector<DeletedRows> rows;
  std::vector<DeletedCells> cells;
  std::vector<InsertedMarks> insertedMarks;
  std::vector<FormerProps> formerProps;
};

// The nearest w:tr that holds `n`, if any.
pugi::xml_node rowOf(pugi::xml_node n);
// The nearest w:tc that holds `n` in its own table, if any.
pugi::xml_node cellOf(pugi::xml_node n);

bool isTextElement(pugi::xml_node el);

// The next paragraph after `p` and its content in document order, text boxes left out.
pugi::xml_node followingParagraph(pugi::xml_node p);

// `a` and `b` carry their tokens; `hunks` are text hunks between them.
RevisionPlan planRevisions(const DocumentModel &a, const DocumentModel &b,
                           const std::vector<MarkPiece> &pieces, const std::vector<Hunk> &hunks);

} // namespace tessaro
