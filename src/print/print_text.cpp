/*
 * Builds the markup for the printed header, the list of changes and the margin notes, and lays out
 * such markup as a QTextDocument. Small helpers return escaped, inline-styled fragments or bare
 * style declarations, which printHeaderHtml, printListItems and noteHtml join into one string. A
 * caller hands that string to printText, which adds the body element, the font, the wrapping and
 * the width. Colours come from PageStyle::printing() and the PRINT_ constants, so the printed
 * texts do not depend on a style passed in from outside.
 */
#include "print/print_text.h"

#include "core/strings.h"
#include "views/change_list.h"
#include "views/page_painter.h"
#include "views/paint_kit.h"

#include <QColor>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace tessaro {
namespace {

const QString UI_FAMILIES = QStringLiteral("'Instrument Sans', 'Liberation Sans', 'DejaVu Sans'");
// Single quotes around the names let the list sit inside a double-quoted style attribute.
const QString SERIF_FAMILIES =
    QStringLiteral("'Instrument Serif', 'Liberation Serif', 'DejaVu Serif'");

// HexRgb leaves the alpha out: 0xFF5E6779 becomes #5e6779.
QString css(QRgb c) { return QColor::fromRgba(c).name(QColor::HexRgb); }

// A colour over white at `alpha`, as a solid colour: rich text has no transparency.
QString tint(const QColor &c, double alpha) {
  // Alpha 1 keeps the channel and 0 gives white. A channel of 55 at 0.26 becomes 255 - 200 × 0.26
  // = 203.
  const auto mix = [&](int v) { return static_cast<int>(std::lround(255 + (v - 255) * alpha)); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue())).name(QColor::HexRgb);
}

// Apply exactly once to each plain text, at the point where it enters markup: a second pass would
// print the entities themselves.
QString esc(const QString &s) { return s.toHtmlEscaped(); }

// The non-breaking space keeps the dot on the same line as the words after it.
QString dot(const QColor &c) {
  return QStringLiteral("<span style=\"color:%1; font-size:9px\">&#9679;</span>&nbsp;")
      .arg(c.name(QColor::HexRgb));
}

// The label is plain text with {text} where the coloured sample goes.
QString sample(const QString &label, const QString &spanStyle) {
  const QString text = QStringLiteral("<span style=\"%1\">%2</span>")
                           .arg(spanStyle, esc(tx(QStringLiteral("text"))));
  // Escaping comes before the replacement, since afterwards it would turn the sample's own tags
  // into visible text. A translation has to keep {text}, or the label appears without its sample.
  QString shown = esc(tx(label));
  shown.replace(QStringLiteral("{text}"), text);
  return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(css(PRINT_MUTED), shown);
}

// Returns declarations for a style attribute, not an element. The text colour is set as well, so
// marked words stay dark inside a muted legend label.
QString markSpan(const QColor &c, double strength) {
  return QStringLiteral("background-color:%1; color:%2").arg(tint(c, strength), css(PRINT_TEXT));
}

// Bare declarations too, without a closing semicolon: pieceHtml appends a background after its own
// semicolon.
QString removedSpan() {
  return QStringLiteral("color:%1; text-decoration:line-through").arg(css(PRINT_REMOVED));
}

// Texts go in through one arg call with several arguments, which fills the places in a single
// pass. With chained calls, a document text containing "%2" would be taken for a place to fill.
QString pieceHtml(const TextPiece &piece, const PageStyle &style) {
  const QString text = esc(piece.text);
  switch (piece.style) {
  case PieceStyle::Context:
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(css(PRINT_MUTED), text);
  case PieceStyle::Removed:
    return QStringLiteral("<span style=\"%1; background-color:%2\">%3</span>")
        .arg(removedSpan(), tint(style.oldColor, 0.12), text);
  case PieceStyle::Inserted:
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(markSpan(style.newColor, 0.26), text);
  case PieceStyle::Moved:
    return QStringLiteral("<span style=\"%1\">%2</span>")
        .arg(markSpan(style.moveColor, 0.26), text);
  case PieceStyle::LabelAdded:
    return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(style.newColor.name(), text);
  case PieceStyle::LabelRemoved:
    return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(css(PRINT_REMOVED), text);
  }
  // Reached only by a value outside the enum; the words are then kept, without styling.
  return text;
}

// The index is the side, 0 for the original and 1 for the new version, and picks the colour, the
// name, the file and the date alike.
QString fileEntry(const PrintSource &source, int i) {
  QString entry = dot(sideColor(PageStyle::printing(), i)) +
                  QStringLiteral("<span style=\"color:%1\">%2</span> <b>%3</b>")
                      .arg(css(PRINT_MUTED), esc(sideName(i)),
                           esc(source.sides[static_cast<size_t>(i)]->file.name));
  // The date is optional; without one the entry ends at the file name.
  if (const auto &date = source.dates[static_cast<size_t>(i)]) {
    entry += QStringLiteral(" <span style=\"color:%1\">%2</span>")
                 .arg(css(PRINT_MUTED),
                      esc(tx(QStringLiteral("last modified {date}"), {{"date", fmtDate(*date)}})));
  }
  return entry;
}

QString whatIsPrinted(PrintLayout layout) {
  switch (layout) {
  case PrintLayout::Redline:
    return tx(QStringLiteral("Final version, with the changes"));
  case PrintLayout::Both:
    return tx(QStringLiteral("The two versions side by side"));
  case PrintLayout::New:
    return tx(QStringLiteral("New version, with added or changed text"));
  case PrintLayout::Original:
    return tx(QStringLiteral("Original, with removed or changed text"));
  }
  return {};
}

// "da pag. 3 a pag. 7": where a move's text was in the original and where it is now.
QString movePlace(const HunkPages &pages, const std::array<int, 2> &ids) {
  // Each side's id is looked up in that side's own map. A hunk with no page there shows a dash
  // instead of a number.
  const auto page = [&](size_t side) {
    const auto it = pages[side]->find(ids[side]);
    return it == pages[side]->end() ? QStringLiteral("–") : QString::number(it->second);
  };
  return tx(QStringLiteral("from p. {a} to p. {b}"), {{"a", page(0)}, {"b", page(1)}});
}

} // namespace

std::unique_ptr<QTextDocument> printText(const QString &html, double width, double fontPx) {
  auto doc = std::make_unique<QTextDocument>();
  QFont font;
  font.setFamilies({QStringLiteral("Instrument Sans"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans")});
  // Pixel sizes are whole and must be above zero: 10.4 becomes 10, and 0.3 is raised to 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontPx))));
  doc->setDefaultFont(font);
  // The default margin would take space from the width on both sides and shift the text.
  doc->setDocumentMargin(0);
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // long words in narrow notes
  doc->setDefaultTextOption(option);
  // Must be set before setHtml, because a default style sheet applies only to markup loaded after
  // it.
  doc->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(css(PRINT_TEXT)));
  doc->setHtml(QStringLiteral("<body>%1</body>").arg(html));
  doc->setTextWidth(width);
  return doc;
}

// The result and both sides must be set, as they are dereferenced without a check.
QString printHeaderHtml(const PrintSource &source, PrintLayout layout) {
  const PageStyle style = PageStyle::printing();
  const ComparisonResult &result = *source.result;
  const DocumentModel &a = source.sides[0]->model;
  const DocumentModel &b = source.sides[1]->model;
  QString html =
      QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                     "<td><span style=\"font-family:%1; font-style:italic; "
                     "font-size:20px\">Tessaro</span>&nbsp;&nbsp;&nbsp;%2</td>"
                     "<td align=\"right\" style=\"color:%3\">%4</td></tr></table>")
          .arg(SERIF_FAMILIES, esc(whatIsPrinted(layout)), css(PRINT_MUTED),
               esc(tx(QStringLiteral("Created {date}"), {{"date", fmtDate(source.created)}})));
  html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
  // Side by side, each file gets half the width; in the other layouts the two entries stand one
  // under the other.
  if (layout == PrintLayout::Both) {
    html += QStringLiteral("<td width=\"50%\">%1</td><td width=\"50%\">%2</td>")
                .arg(fileEntry(source, 0), fileEntry(source, 1));
  } else {
    html += QStringLiteral("<td>%1<br>%2</td>").arg(fileEntry(source, 0), fileEntry(source, 1));
  }
  html += QStringLiteral("</tr></table>");

  const ChangeCounts counts = countChanges(result, a.tk, b.tk);
  QString summary = QStringLiteral("<b>%1</b>").arg(esc(panelTitle(counts.total)));
  const QString sep = QStringLiteral(" &middot; ");
  // Only the word part varies; the title before it and the percentage after it are printed in
  // every case.
  switch (wordLineKind(counts)) {
  case WordLineKind::None:
    break;
  case WordLineKind::Identical:
    summary += sep + esc(tx(QStringLiteral("The text is identical")));
    break;
  case WordLineKind::Counts:
    // The removed count takes the true minus sign, U+2212, so 3 and 1 read +3 and −1.
    summary += sep + esc(wordLineText(counts, QLatin1Char('+') + QString::number(counts.plus),
                                      QChar(0x2212) + QString::number(counts.minus)));
    break;
  }
  // Rounded to a whole number, so 0.996 prints as 100%.
  summary += sep + esc(tx(QStringLiteral("Text in common {pct}%"),
                          {{"pct", QString::number(std::lround(result.sim * 100))}}));
  QStringList legend;
  const QString newSample = markSpan(style.newColor, style.strength);
  if (layout == PrintLayout::Redline) {
    legend << sample(QStringLiteral("{text} new"), newSample);
    // The kind of the new side's document decides the wording.
    legend << sample(source.sides[1]->kind == DocKind::Pdf
                         ? QStringLiteral("{text} removed, in the margin")
                         : QStringLiteral("{text} removed"),
                     removedSpan());
  } else {
    // These two tests overlap on purpose: the side-by-side layout passes both and gets both
    // samples, while a single version gets only its own.
    if (layout != PrintLayout::New) {
      legend << sample(QStringLiteral("{text} removed or replaced"),
                       markSpan(style.oldColor, style.strength));
    }
    if (layout != PrintLayout::Original) {
      legend << sample(QStringLiteral("{text} new"), newSample);
    }
  }
  const bool moves = std::any_of(result.hunks.begin(), result.hunks.end(),
                                 [](const Hunk &h) { return h.type == HunkType::Move; });
  // The sample for moved text appears only if the comparison holds at least one move.
  if (moves) {
    legend << sample(QStringLiteral("{text} moved"), markSpan(style.moveColor, style.strength));
  }
  html += QStringLiteral("<p style=\"margin-top:4px\">%1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%2</p>")
              .arg(summary, legend.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")));
  return html;
}

QString printListHeading() { return tx(QStringLiteral("List of changes")); }

std::vector<PrintListItem> printListItems(const PrintSource &source) {
  const PageStyle style = PageStyle::printing();
  const ComparisonResult &result = *source.result;
  // Holds pointers into the source's page maps, so both sides' pages must be set.
  const HunkPages pages{&source.pages[0]->hunkPage, &source.pages[1]->hunkPage};
  const std::vector<ChangeItem> items =
      panelItems(result, source.sides[0]->model, source.sides[1]->model, pages,
                 listedHunks(result.hunks, FILTERS[0]));
  std::vector<PrintListItem> out;
  // Counts changes only: a note between two changes takes no number, and they stay 1 and 2.
  int number = 0;
  for (const ChangeItem &item : items) {
    switch (item.kind) {
    case ItemKind::Note:
    case ItemKind::Empty:
      // Ids of -1 and an empty title mark an entry that points to no change.
      out.push_back({QStringLiteral("<span style=\"color:%1\">%2</span>")
                         .arg(css(PRINT_MUTED), esc(item.text)),
                     {-1, -1},
                     {}});
      break;
    case ItemKind::Change: {
      QString body;
      for (const TextPiece &piece : item.body) {
        body += pieceHtml(piece, style);
      }
      // A move without a partner is treated like any other change, with the place the panel gives
      // it.
      const bool move = item.type == HunkType::Move && item.partner >= 0;
      // For a move the item's own hunk stands for the original and its partner for the new
      // version: hunk 4 with partner 9 gives {4, 9}. Another change gives {4, 4}.
      const std::array<int, 2> ids{item.hunk, move ? item.partner : item.hunk};
      const QString place = move ? movePlace(pages, ids) : item.place;
      const QString kind = kindLabel(item.type);
      ++number;
      // The number is filled in first, while the template holds only fixed text; the remaining
      // texts follow in one pass, so a percent sign in them is left alone. The title is not
      // escaped, being plain text rather than markup.
      out.push_back(
          {QStringLiteral("<b>%1.</b> <b>%2</b> <span style=\"color:%3\">%4</span><br>%5")
               .arg(number)
               .arg(esc(kind), css(PRINT_MUTED), esc(place), body),
           ids,
           QStringLiteral("%1 · %2 · %3").arg(number).arg(kind, place)});
      break;
    }
    }
  }
  return out;
}

QString noteHtml(const RedlineNote &note, double fontPx) {
  const QString kind =
      tx(note.replaced ? QStringLiteral("Replaced text") : QStringLiteral("Removed text"));
  // The kind line is set at nine tenths of the size, so 11 gives 9.90px. The removed words name no
  // size and take the document's font, so printText needs the same fontPx.
  return QStringLiteral("<div style=\"color:%1; font-weight:600; font-size:%2px\">%3</div>"
                        "<div style=\"%4\">%5</div>")
      .arg(css(PRINT_MUTED), QString::number(fontPx * 0.9, 'f', 2), esc(kind), removedSpan(),
           esc(note.text));
}

} // namespace tessaro
