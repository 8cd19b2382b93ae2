// The change list as plain records: the texts shown for a change (snippets, context, word counts),
// the counts behind the panel's title, word line and filter chips, the ids the list shows under a
// filter, and one item record per listed change. The panel paints these records; the printed list
// of changes can reuse them.
#pragma once

#include "core/records.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tessaro {

// The filters in chip order.
inline const std::array<QString, 5> FILTERS = {QStringLiteral("all"), QStringLiteral("mod"),
                                               QStringLiteral("add"), QStringLiteral("del"),
                                               QStringLiteral("move")};

inline constexpr int SNIPPET_MAX = 220;
inline constexpr int CONTEXT_TOKENS = 4;

// The kind label of a hunk type, shown ("Aggiunta", "Eliminazione", "Modifica", "Spostamento").
QString kindLabel(HunkType type);
// The chip label of a filter, shown ("Tutte", "Modifiche", …).
QString filterLabel(const QString &filter);

// The text of tokens t0 .. t1 - 1 of `side`, white space collapsed; past `max` characters its
// first 0.6 × max, " … " and its last 0.3 × max.
QString snippet(const DocumentModel &side, int t0, int t1, int max = SNIPPET_MAX);
// Up to four tokens of text before token t (dir < 0), or after the tokens ending at t (dir > 0),
// white space collapsed.
QString context(const DocumentModel &side, int t, int dir);
// The tokens among x .. y - 1 whose normalised text holds a letter or a digit.
int wordCount(const TokenList &tk, int x, int y);

struct ChangeCounts {
  int add = 0, del = 0, mod = 0, move = 0; // hunks by type; visual hunks count as add or del
  int plus = 0, minus = 0;                 // words added and removed, moves left out
  int total = 0;                           // hunks, a moved pair counted once
};
ChangeCounts countChanges(const ComparisonResult &result, const TokenList &a, const TokenList &b);

// The count a chip shows: the total for "all", moved pairs for "move".
int chipCount(const ChangeCounts &counts, const QString &filter);
// The filter in force: `filter` unless no hunk of its type is left, then "all".
QString effectiveFilter(const QString &filter, const ChangeCounts &counts);
// The filters that get a chip: "all" always, the others when their count is not 0.
std::vector<QString> chipFilters(const ChangeCounts &counts);

// "Nessuna differenza", "1 differenza", "{n} differenze".
QString panelTitle(int total);

// The word line: none without changes, "Il testo è identico" when no word changed, else the two
// counts, each filled in by the caller (they are shown bold in their colours).
enum class WordLineKind { None, Identical, Counts };
WordLineKind wordLineKind(const ChangeCounts &counts);
// The catalogue text for the counts, with {plus} and {minus} filled by the given texts.
QString wordLineText(const ChangeCounts &counts, const QString &plus, const QString &minus);

// The ids of the hunks listed under `filter`, in hunk order; the arrival half of a move is left
// out, so a move is listed once.
std::vector<int> listedHunks(const std::vector<Hunk> &hunks, const QString &filter);

// How a stretch of an item's text is shown.
enum class PieceStyle {
  Context,      // faint
  Removed,      // old colour, struck through, on a light old tint
  Inserted,     // new colour, on a light new tint
  Moved,        // move colour, on a light move tint
  LabelAdded,   // a visual hunk's label: like Inserted, neither struck nor underlined, bolder
  LabelRemoved, // a visual hunk's label: like Removed, not struck through, bolder
};
struct TextPiece {
  PieceStyle style = PieceStyle::Context;
  QString text;
  friend bool operator==(const TextPiece &, const TextPiece &) = default;
};

enum class ItemKind { Note, Empty, Change };

struct ChangeItem {
  ItemKind kind = ItemKind::Change;
  // Change items
  int hunk = -1;    // id
  int partner = -1; // a move's other half
  int index = -1;   // position in the list of listed ids
  HunkType type = HunkType::Mod;
  QString place;    // "pag. 2", "pag. 2 → 3"
  std::vector<TextPiece> body;
  // Note items: the note's class and sentence
  NoteClass cls = NoteClass::New;
  QString text;
};

// Where a change stands: "pag. {n}" when both pages agree, else "pag. {a} → {b}"; a missing page
// is "–".
QString placeText(std::optional<int> pageA, std::optional<int> pageB);

// The page maps of the two sides' drawings: hunk id → page number from 1.
using HunkPages = std::array<const std::map<int, int> *, 2>;

// The body of the change `h`: a visual hunk's label and detail, a move's text, or the removed and
// inserted text between the original's context; runs of white space across pieces become one.
std::vector<TextPiece> changeBody(const Hunk &h, const DocumentModel &a, const DocumentModel &b);

// The list: the notes, the empty-state item when there are no hunks, then one item per listed id.
std::vector<ChangeItem> panelItems(const ComparisonResult &result, const DocumentModel &a,
                                   const DocumentModel &b, const HunkPages &pages,
                                   const std::vector<int> &listed);

// The hunk whose list position stands for `id`: its partner for the arrival half of a move.
int listedId(const std::vector<Hunk> &hunks, int id);

} // namespace tessaro
