/*
 * Turns a comparison's hunks into the texts, counts and item records a change list shows, without
 * drawing anything. The hunks are tallied once into a ChangeCounts, from which the title, the word
 * line, the chips and the filter in force are derived. The filter then selects ids, and panelItems
 * builds one record per id, with its pages and its styled text pieces. Those pieces are cut from
 * the documents' text by token range, so token indices are clamped before they are used. The
 * functions keep no state between calls.
 */
#include "views/change_list.h"

#include "core/strings.h"
#include "core/tokenizer.h"

#include <algorithm>

namespace tessaro {
namespace {

// The text from offset `from` to `to` with every run of white space made one space.
QString collapsed(const QString &text, int from, int to) {
  QString out;
  out.reserve(std::max(0, to - from));
  // A run is held back as a flag and written when the next character or the end arrives. Runs at
  // either end also survive as one space: "a \n b " gives "a b ".
  bool space = false;
  for (int i = from; i < to; ++i) {
    const QChar c = text[i];
    if (isTokenSpace(c.unicode())) {
      space = true;
      continue;
    }
    if (space) {
      out += QLatin1Char(' ');
      space = false;
    }
    out += c;
  }
  if (space) {
    out += QLatin1Char(' ');
  }
  return out;
}

// `n` characters from the start or the end of `s`, never splitting a surrogate pair.
QString headOf(const QString &s, int n) {
  // A cut after a high surrogate would leave half a character, so the head gives it up and comes
  // out one unit shorter than asked.
  if (n > 0 && n < s.size() && s[n - 1].isHighSurrogate()) {
    --n;
  }
  return s.left(n);
}
QString tailOf(const QString &s, int n) {
  int from = static_cast<int>(s.size()) - n;
  // The tail moves its start forward past a low surrogate for the same reason, so it too can be
  // one unit short.
  if (from > 0 && from < s.size() && s[from].isLowSurrogate()) {
    ++from;
  }
  return s.mid(from);
}

bool holdsWordChar(QStringView key) {
  for (qsizetype i = 0; i < key.size(); ++i) {
    char32_t c = key[i].unicode();
    // Letters outside the basic plane arrive as two units and must be joined before the test,
    // since a lone surrogate is not a letter. The extra step of i skips the second half.
    if (QChar::isHighSurrogate(c) && i + 1 < key.size() && key[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(key[i].unicode(), key[i + 1].unicode());
      ++i;
    }
    if (QChar::isLetterOrNumber(c)) { // any script
      return true;
    }
  }
  return false;
}

// Appends `text` unless empty, dropping a space that would follow another space.
void append(std::vector<TextPiece> &body, PieceStyle style, QString text) {
  // The check looks at the previous piece whatever its style, so a separator can be appended
  // without knowing how the neighbouring text ends: " " after "the old " shrinks to nothing and
  // adds no piece. Removing one space is enough for text that has been through collapsed().
  const bool lastEndsInSpace = !body.empty() && body.back().text.endsWith(QLatin1Char(' '));
  if (lastEndsInSpace && text.startsWith(QLatin1Char(' '))) {
    text.remove(0, 1);
  }
  if (text.isEmpty()) {
    return;
  }
  // Neighbours of one style are merged, so "…", the context and its separator end up as a single
  // piece.
  if (!body.empty() && body.back().style == style) {
    body.back().text += text;
    return;
  }
  body.push_back({style, std::move(text)});
}

std::optional<int> pageOf(const std::map<int, int> *pages, int id) {
  // A side without a page map reads the same as a hunk missing from its map: no page.
  if (!pages) {
    return std::nullopt;
  }
  const auto it = pages->find(id);
  if (it == pages->end()) {
    return std::nullopt;
  }
  return it->second;
}

} // namespace

QString kindLabel(HunkType type) {
  switch (type) {
  case HunkType::Add:
    return tx(QStringLiteral("Added"));
  case HunkType::Del:
    return tx(QStringLiteral("Removed"));
  case HunkType::Mod:
    return tx(QStringLiteral("Changed"));
  case HunkType::Move:
    return tx(QStringLiteral("Moved"));
  }
  // Reached only by a value outside the four enumerators.
  return {};
}

QString filterLabel(const QString &filter) {
  if (filter == QLatin1String("mod")) {
    return tx(QStringLiteral("Changes"));
  }
  if (filter == QLatin1String("add")) {
    return tx(QStringLiteral("Additions"));
  }
  if (filter == QLatin1String("del")) {
    return tx(QStringLiteral("Removals"));
  }
  if (filter == QLatin1String("move")) {
    return tx(QStringLiteral("Moves"));
  }
  return tx(QStringLiteral("All"));
}

QString snippet(const DocumentModel &side, int t0, int t1, int max) {
  const TokenList &tk = side.tk;
  // Clamping both ends first keeps t0 and t1 - 1 valid indices; a range that is empty afterwards
  // gives an empty text.
  t0 = std::max(0, t0);
  t1 = std::min(tk.n, t1);
  if (t1 <= t0) {
    return {};
  }
  const QString text =
      collapsed(side.text, tk.s[static_cast<size_t>(t0)], tk.e[static_cast<size_t>(t1 - 1)]);
  if (text.size() <= max) {
    return text;
  }
  // Whole-number shares: 0.6 × 220 in floating point falls just short of 132.
  return headOf(text, max * 6 / 10) + QStringLiteral(" … ") + tailOf(text, max * 3 / 10);
}

QString context(const DocumentModel &side, int t, int dir) {
  const TokenList &tk = side.tk;
  if (dir < 0) {
    t = std::min(t, tk.n);
    if (t <= 0) {
      return {};
    }
    const int from = tk.s[static_cast<size_t>(std::max(0, t - CONTEXT_TOKENS))];
    // The stretch runs up to the start of token t, so the white space before t is included. For t
    // = 10 it covers tokens 6 to 9 and that gap. At t = n there is no next token, and the last
    // token's end is used.
    const int to = t < tk.n ? tk.s[static_cast<size_t>(t)] : tk.e[static_cast<size_t>(tk.n - 1)];
    return collapsed(side.text, from, to);
  }
  t = std::max(t, 0);
  if (t >= tk.n) {
    return {};
  }
  // Starts at the end of the token before t, so the gap in front of the first token shown is kept;
  // for t = 0 that is the start of the text.
  const int from = t > 0 ? tk.e[static_cast<size_t>(t - 1)] : 0;
  const int to = tk.e[static_cast<size_t>(std::min(tk.n, t + CONTEXT_TOKENS) - 1)];
  return collapsed(side.text, from, to);
}

int wordCount(const TokenList &tk, int x, int y) {
  int words = 0;
  for (int i = std::max(0, x); i < std::min(tk.n, y); ++i) {
    if (holdsWordChar(tk.k(i))) {
      ++words;
    }
  }
  return words;
}

ChangeCounts countChanges(const ComparisonResult &result, const TokenList &a, const TokenList &b) {
  ChangeCounts c;
  for (const Hunk &h : result.hunks) {
    switch (h.type) {
    case HunkType::Move:
      ++c.move;
      // Continues the loop over hunks, not just the switch, so moved text stays out of the word
      // counts below.
      continue;
    case HunkType::Add:
      ++c.add;
      break;
    case HunkType::Del:
      ++c.del;
      break;
    case HunkType::Mod:
      ++c.mod;
      break;
    }
    c.minus += wordCount(a, h.a0, h.a1);
    c.plus += wordCount(b, h.b0, h.b1);
  }
  // c.move counts halves, two to a moved pair. Five hunks of which two are the halves of one move
  // give a total of 4.
  c.total = static_cast<int>(result.hunks.size()) - c.move / 2;
  return c;
}

int chipCount(const ChangeCounts &counts, const QString &filter) {
  if (filter == QLatin1String("mod")) {
    return counts.mod;
  }
  if (filter == QLatin1String("add")) {
    return counts.add;
  }
  if (filter == QLatin1String("del")) {
    return counts.del;
  }
  if (filter == QLatin1String("move")) {
    return counts.move / 2;
  }
  return counts.total;
}

QString effectiveFilter(const QString &filter, const ChangeCounts &counts) {
  const bool known = std::find(FILTERS.begin(), FILTERS.end(), filter) != FILTERS.end();
  // The name has to be tested separately because chipCount answers an unknown filter with the
  // total, which would let it through.
  if (!known || chipCount(counts, filter) == 0) {
    return FILTERS[0];
  }
  return filter;
}

std::vector<QString> chipFilters(const ChangeCounts &counts) {
  // "all" is put in without looking at its count, so the result is not empty even when there are
  // no changes; the loop therefore starts at 1.
  std::vector<QString> out{FILTERS[0]};
  for (size_t i = 1; i < FILTERS.size(); ++i) {
    if (chipCount(counts, FILTERS[i]) != 0) {
      out.push_back(FILTERS[i]);
    }
  }
  return out;
}

QString panelTitle(int total) {
  if (total == 0) {
    return tx(QStringLiteral("No changes"));
  }
  if (total == 1) {
    return tx(QStringLiteral("1 change"));
  }
  return tx(QStringLiteral("{n} changes"), {{QStringLiteral("n"), QString::number(total)}});
}

WordLineKind wordLineKind(const ChangeCounts &counts) {
  if (counts.total == 0) {
    return WordLineKind::None;
  }
  // Changes without changed words occur when, for example, everything listed is a move, since
  // countChanges leaves moves out of plus and minus.
  return counts.plus == 0 && counts.minus == 0 ? WordLineKind::Identical : WordLineKind::Counts;
}

QString wordLineText(const ChangeCounts &counts, const QString &plus, const QString &minus) {
  switch (wordLineKind(counts)) {
  case WordLineKind::None:
    return {};
  case WordLineKind::Identical:
    return tx(QStringLiteral("The text is identical"));
  case WordLineKind::Counts:
    break;
  }
  // The number in `counts` picks singular or plural, while the texts passed in are what is shown,
  // so the caller must keep the two in step.
  const QString source = counts.plus == 1 ? QStringLiteral("{plus} word added, {minus} removed")
                                          : QStringLiteral("{plus} words added, {minus} removed");
  return tx(source, {{QStringLiteral("plus"), plus}, {QStringLiteral("minus"), minus}});
}

std::vector<int> listedHunks(const std::vector<Hunk> &hunks, const QString &filter) {
  std::vector<int> ids;
  const bool all = filter == QLatin1String("all");
  for (const Hunk &h : hunks) {
    // This comes before the filter test, so the arrival half is left out under "all" as well as
    // under "move".
    if (h.moveSide == 1) {
      continue;
    }
    // Filter names must equal what hunkTypeName returns, or the filter lists nothing.
    if (all || hunkTypeName(h.type) == filter) {
      ids.push_back(h.id);
    }
  }
  return ids;
}

QString placeText(std::optional<int> pageA, std::optional<int> pageB) {
  const auto page = [](std::optional<int> p) {
    return p ? QString::number(*p) : QStringLiteral("–");
  };
  // Two missing pages compare equal and give "p. –"; page 2 against a missing one gives "p. 2 →
  // –".
  if (pageA == pageB) {
    return tx(QStringLiteral("p. {n}"), {{QStringLiteral("n"), page(pageA)}});
  }
  return tx(QStringLiteral("p. {a} → {b}"),
            {{QStringLiteral("a"), page(pageA)}, {QStringLiteral("b"), page(pageB)}});
}

std::vector<TextPiece> changeBody(const Hunk &h, const DocumentModel &a, const DocumentModel &b) {
  std::vector<TextPiece> body;
  // Visual hunks are settled before any token range is read: their text comes from the label and
  // detail alone.
  if (h.vis) {
    const bool added = h.type == HunkType::Add;
    append(body, added ? PieceStyle::LabelAdded : PieceStyle::LabelRemoved, h.vis->label);
    if (!h.vis->detail.isEmpty()) {
      append(body, PieceStyle::Context, QLatin1Char(' ') + h.vis->detail);
    }
    return body;
  }
  if (h.type == HunkType::Move) {
    // The departure side's text stands for the whole move.
    append(body, PieceStyle::Moved, snippet(a, h.a0, h.a1));
    return body;
  }
  // The context always comes from the original, also around an addition.
  const QString before = context(a, h.a0, -1);
  if (!before.isEmpty()) {
    append(body, PieceStyle::Context, QStringLiteral("…"));
    append(body, PieceStyle::Context, before);
    append(body, PieceStyle::Context, QStringLiteral(" "));
  }
  const bool removed = h.a1 > h.a0;
  const bool inserted = h.b1 > h.b0;
  if (removed) {
    append(body, PieceStyle::Removed, snippet(a, h.a0, h.a1));
  }
  // Only a replacement needs this space, to part the old words from the new ones.
  if (removed && inserted) {
    append(body, PieceStyle::Context, QStringLiteral(" "));
  }
  if (inserted) {
    append(body, PieceStyle::Inserted, snippet(b, h.b0, h.b1));
  }
  const QString after = context(a, h.a1, 1);
  if (!after.isEmpty()) {
    append(body, PieceStyle::Context, QStringLiteral(" "));
    append(body, PieceStyle::Context, after);
    append(body, PieceStyle::Context, QStringLiteral("…"));
  }
  return body;
}

int listedId(const std::vector<Hunk> &hunks, int id) {
  // An id out of range, such as -1 for no hunk, is handed back unchanged. The lookup below takes
  // an id to be the hunk's position in the vector.
  if (id < 0 || id >= static_cast<int>(hunks.size())) {
    return id;
  }
  const Hunk &h = hunks[static_cast<size_t>(id)];
  return h.moveSide == 1 && h.partner ? *h.partner : id;
}

std::vector<ChangeItem> panelItems(const ComparisonResult &result, const DocumentModel &a,
                                   const DocumentModel &b, const HunkPages &pages,
                                   const std::vector<int> &listed) {
  std::vector<ChangeItem> items;
  items.reserve(result.notes.size() + listed.size() + 1);
  for (const ChangeNote &note : result.notes) {
    ChangeItem item;
    item.kind = ItemKind::Note;
    item.cls = note.cls;
    item.text = note.text;
    items.push_back(std::move(item));
  }
  // Depends on the comparison having no hunks at all, not on `listed` being empty.
  if (result.hunks.empty()) {
    ChangeItem item;
    item.kind = ItemKind::Empty;
    items.push_back(std::move(item));
  }
  for (size_t n = 0; n < listed.size(); ++n) {
    const int id = listed[n];
    if (id < 0 || id >= static_cast<int>(result.hunks.size())) {
      continue;
    }
    const Hunk &h = result.hunks[static_cast<size_t>(id)];
    ChangeItem item;
    item.hunk = id;
    // The position counts within `listed`, not within the returned items, where notes come first.
    item.index = static_cast<int>(n);
    item.type = h.type;
    item.partner = h.partner.value_or(-1);
    // The halves of a move have separate ids, so the right-hand page is looked up under the
    // partner's id; other hunks use one id on both sides.
    const int rightId = h.type == HunkType::Move && h.partner ? *h.partner : id;
    item.place = placeText(pageOf(pages[0], id), pageOf(pages[1], rightId));
    item.body = changeBody(h, a, b);
    items.push_back(std::move(item));
  }
  return items;
}

} // namespace tessaro
