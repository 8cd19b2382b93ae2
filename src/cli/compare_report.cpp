/*
 * Puts a finished comparison on stdout, as one JSON object or as lines for a person. Both forms
 * cut the changed words out of the sides' texts by token range: a0 to a1 index the left side's
 * tokens, b0 to b1 the right side's, with the end exclusive. The JSON form gives every hunk, so a
 * move appears as linked halves, while the readable form skips the half whose moveSide is 1. Sides
 * and result are only read here.
 */
#include "cli/compare_report.h"

#include "cli/json_writer.h"
#include "core/strings.h"
#include "core/tokenizer.h"
#include "word/docx_package.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace tessaro::cli {
namespace {

// The changed words of a token range, white space collapsed to single spaces.
QString rangeText(const DocumentModel &m, int t0, int t1) {
  // An empty range has no last token, and t1 - 1 below would point before its start.
  if (t0 >= t1) {
    return {};
  }
  // The slice runs from the start of the first token to the end of the last, so whatever stands
  // between them in the text is included.
  const QStringView raw = QStringView(m.text).sliced(m.tk.s[static_cast<size_t>(t0)],
                                                      m.tk.e[static_cast<size_t>(t1 - 1)] -
                                                          m.tk.s[static_cast<size_t>(t0)]);
  // Word by word: a stretch of white space between two words becomes one space.
  QString out;
  out.reserve(raw.size());
  const auto space = [&](qsizetype i) { return isTokenSpace(raw[i].unicode()); };
  for (qsizetype i = 0; i < raw.size();) {
    qsizetype from = i;
    while (from < raw.size() && space(from)) {
      ++from;
    }
    // Only white space was left, so it is dropped instead of ending the text with a space.
    if (from == raw.size()) {
      break;
    }
    // A word preceded by white space gets one space, however long the stretch was, except the
    // first word, which gets none.
    if (from > i && !out.isEmpty()) {
      out += u' ';
    }
    qsizetype to = from;
    while (to < raw.size() && !space(to)) {
      ++to;
    }
    out += raw.sliced(from, to - from);
    i = to;
  }
  return out;
}

QString kindWord(const Hunk &h) {
  switch (h.type) {
  case HunkType::Move:
    return tx(QStringLiteral("Moved"));
  case HunkType::Add:
    return tx(QStringLiteral("Added"));
  case HunkType::Del:
    return tx(QStringLiteral("Removed"));
  case HunkType::Mod:
    return tx(QStringLiteral("Changed"));
  }
  // Reached only by a type without a case above. With no default in the switch, the compiler can
  // warn when a new type lacks its word.
  return {};
}

// The position of a hunk's type in the summary's counts: changed, added, removed, moved.
int countIndex(HunkType type) {
  // These numbers index counts, singular and plural in writeHuman, so all of them have to change
  // together.
  switch (type) {
  case HunkType::Mod:
    return 0;
  case HunkType::Add:
    return 1;
  case HunkType::Del:
    return 2;
  case HunkType::Move:
    return 3;
  }
  return 0;
}

void writeSide(JsonWriter &out, const Side &side, const Side &other, const SideReaders &readers) {
  out.beginObject()
      .field("name", side.file.name)
      .field("kind", docKindName(side.kind))
      .field("tokens", side.model.tk.n);
  const auto date = sideDate(side, other, readers);
  out.key("date");
  if (date) {
    out.value(date->toUTC().toString(Qt::ISODateWithMs));
  } else {
    out.null();
  }
  if (side.kind == DocKind::Docx) {
    // An unset mode is written as an empty string, not as null.
    out.field("mode", side.mode ? revisionModeName(*side.mode) : QString());
    // The authors array sits inside revs, beside count; the endObject after the loop closes revs,
    // and the last one closes the side.
    out.key("revs").beginObject().field("count", side.src->revs.count);
    out.key("authors").beginArray();
    for (const QString &author : side.src->revs.authors) {
      out.value(author);
    }
    out.endArray().endObject();
  }
  out.endObject();
}

// The members page, r and vi are left out when unset, where a side's unknown date is written as
// null.
void writeVisual(JsonWriter &out, const VisualChange &v) {
  out.beginObject().field("side", v.side);
  if (v.page) {
    out.field("page", *v.page);
  }
  if (v.r) {
    out.key("r").beginArray().value(v.r->x0).value(v.r->y0).value(v.r->x1).value(v.r->y1).endArray();
  }
  if (v.vi) {
    out.field("vi", *v.vi);
  }
  out.field("label", v.label).field("detail", v.detail).endObject();
}

// Empty strings mean no colour, so the same format strings serve for plain output too.
struct Colours {
  const char *old = "", *add = "", *move = "", *dim = "", *reset = "";
};

Colours coloursFor(FILE *stream) {
  // Escape codes would end up as stray characters in a file or pipe. NO_COLOR turns them off by
  // being set, whatever its value.
  if (!isatty(fileno(stream)) || qEnvironmentVariableIsSet("NO_COLOR")) {
    return {};
  }
  return {"\x1b[31m", "\x1b[32m", "\x1b[35m", "\x1b[2m", "\x1b[0m"};
}

} // namespace

void writeHunk(JsonWriter &out, const std::array<Side, 2> &sides, const Hunk &h) {
  out.beginObject().field("id", h.id).field("type", hunkTypeName(h.type)).field("a0", h.a0).field("a1", h.a1);
  out.field("b0", h.b0).field("b1", h.b1);
  // The two members appear together or not at all; an unset moveSide is then given as 0.
  if (h.partner) {
    out.field("partner", *h.partner).field("moveSide", h.moveSide.value_or(0));
  }
  if (h.inMove) {
    out.field("inMove", *h.inMove);
  }
  // The old words always come from the left model and the new ones from the right, so an empty
  // range gives an empty string.
  out.field("old", rangeText(sides[0].model, h.a0, h.a1));
  out.field("new", rangeText(sides[1].model, h.b0, h.b1));
  if (h.vis) {
    out.key("vis");
    writeVisual(out, *h.vis);
  }
  out.endObject();
}

void writeJson(const std::array<Side, 2> &sides, const ComparisonResult &r,
               const SideReaders &readers) {
  JsonWriter out(stdout);
  out.beginObject().field("sim", r.sim);
  out.key("left");
  writeSide(out, sides[0], sides[1], readers);
  out.key("right");
  writeSide(out, sides[1], sides[0], readers);
  out.key("segs").beginArray();
  for (const Segment &s : r.segs) {
    out.beginObject().field("eq", s.eq).field("a0", s.a0).field("a1", s.a1).field("b0", s.b0);
    out.field("b1", s.b1).endObject();
  }
  out.endArray().key("hunks").beginArray();
  for (const Hunk &h : r.hunks) {
    writeHunk(out, sides, h);
  }
  out.endArray().key("notes").beginArray();
  for (const ChangeNote &n : r.notes) {
    out.beginObject().field("cls", noteClassName(n.cls)).field("text", n.text).endObject();
  }
  out.endArray().endObject();
  // The newline bypasses the writer's buffer, so the buffered text must go out first or the
  // newline would land in the middle of the JSON.
  out.flush();
  std::fputc('\n', stdout);
}

void writeHuman(const std::array<Side, 2> &sides, const ComparisonResult &r) {
  const Colours c = coloursFor(stdout);
  const auto print = [](const QString &line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
  };
  // A single arg call fills all the places in one pass, so a file name containing %3 is printed as
  // it stands.
  print(QStringLiteral("%1%2%3  →  %4").arg(c.dim, sides[0].file.name, c.reset, sides[1].file.name));
  // Accepted is the usual view of a Word file; the other one is said.
  for (const Side &side : sides) {
    if (side.kind == DocKind::Docx && side.mode == RevisionMode::Reject) {
      print(tx(QStringLiteral("“{name}” was compared with its tracked changes rejected."),
               {{QStringLiteral("name"), side.file.name}}));
    }
  }
  // The share is a fraction: 0.874 prints as 87%. The last percent sign has no digit after it and
  // stays literal.
  print(QStringLiteral("%1 %2%").arg(tx(QStringLiteral("Text in common"))).arg(std::lround(r.sim * 100)));
  int counts[4] = {0, 0, 0, 0}; // changed, added, removed, moved
  int listed = 0;
  for (const Hunk &h : r.hunks) {
    // An unset moveSide compares unequal to 1, so hunks without one are counted.
    if (h.moveSide == 1) {
      continue; // a move counts once
    }
    ++listed;
    ++counts[countIndex(h.type)];
  }
  // A note alone is enough to withhold this message, matching compareCommand, which returns
  // EXIT_SAME only when hunks and notes are both empty.
  if (listed == 0 && r.notes.empty()) {
    print(tx(QStringLiteral("The two texts are identical")));
    return;
  }
  // One count per kind, in the change list's words: "1 modifica", "3 aggiunte".
  const char *const singular[4] = {"Changed", "Added", "Removed", "Moved"};
  const char *const plural[4] = {"Changes", "Additions", "Removals", "Moves"};
  QStringList byKind;
  for (int k = 0; k < 4; ++k) {
    // Only a count of 1 takes the singular, so zero uses the plural. QStringLiteral accepts
    // literals only, hence fromLatin1 for an array element.
    const QString word = tx(QString::fromLatin1(counts[k] == 1 ? singular[k] : plural[k]));
    byKind << QStringLiteral("%1 %2").arg(counts[k]).arg(word.toLower());
  }
  print(QStringLiteral("%1: %2")
            .arg(listed == 1 ? tx(QStringLiteral("1 change"))
                             : tx(QStringLiteral("{n} changes"),
                                  {{QStringLiteral("n"), QString::number(listed)}}),
                 byKind.join(QStringLiteral(", "))));
  for (const ChangeNote &n : r.notes) {
    print(QStringLiteral("  %1•%2 %3").arg(n.cls == NoteClass::New ? c.add : c.old, c.reset, n.text));
  }
  int number = 0;
  for (const Hunk &h : r.hunks) {
    if (h.moveSide == 1) {
      continue;
    }
    // Counted here, not taken from h.id, so that skipped halves of moves leave no gaps in the
    // list.
    ++number;
    QString what;
    if (h.vis) {
      what = h.vis->label + (h.vis->detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(h.vis->detail));
      what = QString::fromUtf8(h.vis->side == 0 ? c.old : c.add) + what + QString::fromUtf8(c.reset);
    } else {
      const QString oldText = rangeText(sides[0].model, h.a0, h.a1);
      // A partner is a position in r.hunks, so the list must not be filtered or reordered before
      // it gets here.
      const QString newText = h.partner
                                  ? rangeText(sides[1].model, r.hunks[static_cast<size_t>(*h.partner)].b0,
                                              r.hunks[static_cast<size_t>(*h.partner)].b1)
                                  : rangeText(sides[1].model, h.b0, h.b1);
      const QString colOld = QString::fromUtf8(h.type == HunkType::Move ? c.move : c.old);
      const QString colNew = QString::fromUtf8(h.type == HunkType::Move ? c.move : c.add);
      const QString reset = QString::fromUtf8(c.reset);
      if (h.type == HunkType::Add) {
        what = QStringLiteral("%1«%2»%3").arg(colNew, newText, reset);
      } else if (h.type == HunkType::Del || h.type == HunkType::Move) {
        what = QStringLiteral("%1«%2»%3").arg(colOld, oldText, reset);
      } else {
        what = QStringLiteral("%1«%2»%3 → %4«%5»%6").arg(colOld, oldText, reset, colNew, newText, reset);
      }
    }
    // The edits inside a moved block follow the move and say so.
    const QString inside =
        h.inMove ? QStringLiteral(" (%1)").arg(tx(QStringLiteral("inside the moved text")))
                 : QString();
    // The number is padded to three places, which keeps lines aligned up to 999. The other three
    // strings go in together, so a %2 within the document's words is not taken for a place.
    print(QStringLiteral("%1. %2%3: %4").arg(number, 3).arg(kindWord(h), inside, what));
  }
}

} // namespace tessaro::cli
