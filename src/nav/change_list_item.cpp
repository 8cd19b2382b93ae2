/*
 * Measures and paints the rows of the change list straight from the model's records. A row's
 * height comes from laying out its text at a given width, and painting lays the same text out
 * again, so both share fonts, spacings and line heights that have to change together. Measured
 * heights stay in the delegate until the width changes or forget() is called. The view state is
 * read only while painting, to frame the current change and the ones lit by hovering.
 */
#include "nav/change_list_item.h"

#include "core/strings.h"
#include "nav/change_list_view.h"
#include "nav/view_state.h"
#include "ui/fonts.h"
#include "ui/text_lines.h"
#include "ui/theme.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr int LIST_PAD = 8; // inner margin of the list
constexpr int GAP = 2;      // between items
// Added up in itemHeight() and used again as offsets in paint(): a spacing changed in only one of
// them would cut text off or leave a hole.
constexpr int ITEM_TOP = 10, ITEM_SIDE = 12, ITEM_BOTTOM = 11;
constexpr double HEAD_PX = 12;
constexpr int HEAD_GAP = 5;
constexpr double BODY_PX = 13.5;
constexpr double BODY_LINE = 1.5;
constexpr double NOTE_PX = 13;
constexpr double NOTE_LINE = 1.45;
constexpr int NOTE_OUT = 4, NOTE_OUT_BOTTOM = 8, NOTE_IN_Y = 9, NOTE_IN_X = 12;
constexpr int EMPTY_IN_Y = 40, EMPTY_IN_X = 18;
constexpr double EMPTY_LINE = 1.55;
constexpr int SQUARE = 8;

// The fonts of the list, made once: thousands of items are measured at a time.
const QFont &bodyFont() {
  // Built at the first call, when the application object Qt needs before any font exists; a
  // constant at namespace level would be built before main().
  static const QFont f = uiFont(BODY_PX);
  return f;
}
const QFont &headFont() {
  static const QFont f = uiFont(HEAD_PX);
  return f;
}
const QFont &noteFont() {
  static const QFont f = uiFont(NOTE_PX);
  return f;
}

// Lays `layout` out in lines of fixed height within `width`; returns the height used.
double layoutLines(QTextLayout &layout, double width, double lineH, Qt::Alignment align) {
  QTextOption option(align);
  // A word wider than the line is broken inside instead of running past the edge, which the list,
  // having no horizontal scroll bar, could not show.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return layoutFixedLines(layout, width, lineH, option).height();
}

// Labels share the colour of the text they belong with. There is no default case, so a compiler
// that checks switches can point out a style added later; such a style is drawn in plain ink.
QColor pieceInk(PieceStyle style) {
  switch (style) {
  case PieceStyle::Context:
    return tok(Token::Faint);
  case PieceStyle::Removed:
  case PieceStyle::LabelRemoved:
    return tok(Token::Old);
  case PieceStyle::Inserted:
  case PieceStyle::LabelAdded:
    return mix(tok(Token::Ink), tok(Token::New), 0.8);
  case PieceStyle::Moved:
    return tok(Token::Move);
  }
  return tok(Token::Ink);
}

// The light tint behind removed, inserted and moved text; none for context.
QColor pieceTint(PieceStyle style) {
  switch (style) {
  case PieceStyle::Context:
    // Alpha 0 is what paintTints() tests for to skip a piece.
    return Qt::transparent;
  case PieceStyle::Removed:
  case PieceStyle::LabelRemoved:
    return alpha(tok(Token::Old), 0.09);
  case PieceStyle::Inserted:
  case PieceStyle::LabelAdded:
    return alpha(tok(Token::New), 0.12);
  case PieceStyle::Moved:
    return alpha(tok(Token::Move), 0.12);
  }
  return Qt::transparent;
}

// The body of a change item laid out with its piece formats.
struct Body {
  // The ranges in `formats` count UTF-16 units from the start of this string.
  QString text;
  QList<QTextLayout::FormatRange> formats;
};

// Joins the pieces and gives each one a range starting at the length joined so far, so the range
// must be made before the text is appended. Pieces of 4, 3 and 3 characters get the starts 0, 4
// and 7. The text must stay equal to plainBody() of the same pieces, because the height is
// measured from that.
Body bodyOf(const std::vector<TextPiece> &pieces) {
  Body b;
  for (const TextPiece &piece : pieces) {
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(b.text.size());
    range.length = static_cast<int>(piece.text.size());
    range.format.setForeground(pieceInk(piece.style));
    if (piece.style == PieceStyle::Removed) {
      range.format.setFontStrikeOut(true);
    }
    if (piece.style == PieceStyle::LabelAdded || piece.style == PieceStyle::LabelRemoved) {
      range.format.setFontWeight(550);
    }
    b.formats.append(range);
    b.text += piece.text;
  }
  return b;
}

double bodyLineH() { return BODY_PX * BODY_LINE; }

// The rounded tints behind the pieces, line by line, with 2 px at the sides.
void paintTints(QPainter &p, const QTextLayout &layout, const std::vector<TextPiece> &pieces,
                QPointF at, double lineH) {
  // Offsets are counted up just as bodyOf() does, so `layout` must hold the text made from these
  // same pieces in the same order.
  int start = 0;
  for (const TextPiece &piece : pieces) {
    const int end = start + static_cast<int>(piece.text.size());
    const QColor tint = pieceTint(piece.style);
    if (tint.alpha() > 0) {
      for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int s = std::max(start, line.textStart());
        const int e = std::min(end, line.textStart() + line.textLength());
        if (s >= e) {
          continue;
        }
        const double x0 = line.cursorToX(s);
        const double x1 = line.cursorToX(e);
        const double top = at.y() + i * lineH + (lineH - line.height()) / 2 - 1;
        const QRectF r(at.x() + x0 - 2, top, x1 - x0 + 4, line.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(r, 3, 3);
      }
    }
    start = end;
  }
}

// The kind square: the two colours side by side for a replacement.
void paintKindSquare(QPainter &p, const QRectF &r, HunkType type) {
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  p.setPen(Qt::NoPen);
  switch (type) {
  case HunkType::Mod:
    p.save();
    // The clip gives the two plain halves the rounded outer corners; restore() lifts it again so
    // that later drawing is not cut to the square.
    p.setClipPath(path);
    p.fillRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()), tok(Token::Old));
    p.fillRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), tok(Token::New));
    p.restore();
    return;
  case HunkType::Add:
    p.fillPath(path, tok(Token::New));
    return;
  case HunkType::Del:
    p.fillPath(path, tok(Token::Old));
    return;
  case HunkType::Move:
    p.fillPath(path, tok(Token::Move));
    return;
  }
}

// Every class but Old takes the colour of new text.
QColor noteColor(NoteClass cls) {
  return tok(cls == NoteClass::Old ? Token::Old : Token::New);
}

// Measuring, painting and the accessible text all take the wording from these two functions, so
// they cannot drift apart.
QString emptyTitle() { return tx(QStringLiteral("The two texts are identical")); }
QString emptyText() { return tx(QStringLiteral("No words were added, removed or changed.")); }

// The same text as Body::text without the formats, for measuring and for reading out.
QString plainBody(const std::vector<TextPiece> &pieces) {
  QString text;
  for (const TextPiece &piece : pieces) {
    text += piece.text;
  }
  return text;
}

// The height of an item `width` wide, gaps included.
int itemHeight(const ChangeItem &item, double width) {
  switch (item.kind) {
  case ItemKind::Note: {
    QTextLayout layout(item.text, noteFont());
    const double h = layoutLines(layout, width - 2 * NOTE_OUT - 2 * NOTE_IN_X, NOTE_PX * NOTE_LINE,
                                 Qt::AlignLeft);
    // Rounded up so that the last line is not cut by a fraction of a pixel. One line of 18.85
    // gives 4 + 18 + 18.85 + 8 = 48.85, so 49. GAP is not added here, unlike for the other kinds.
    return static_cast<int>(std::ceil(NOTE_OUT + 2 * NOTE_IN_Y + h + NOTE_OUT_BOTTOM));
  }
  case ItemKind::Empty: {
    const double inner = width - 2 * EMPTY_IN_X;
    QTextLayout title(emptyTitle(), uiFont(15, 650));
    QTextLayout text(emptyText(), uiFont(UI_SIZE));
    // The 4 px between title and text appear again in paint() as `th + 4`.
    const double h = layoutLines(title, inner, 15 * EMPTY_LINE, Qt::AlignHCenter) + 4 +
                     layoutLines(text, inner, UI_SIZE * EMPTY_LINE, Qt::AlignHCenter);
    return static_cast<int>(std::ceil(2 * EMPTY_IN_Y + h)) + GAP;
  }
  case ItemKind::Change:
    break;
  }
  // Measured without the pieces' colours: they change no width, and one run shapes much faster
  // than five.
  QTextLayout layout(plainBody(item.body), bodyFont());
  const double h = layoutLines(layout, width - 2 * ITEM_SIDE, bodyLineH(), Qt::AlignLeft);
  const double head = QFontMetricsF(headFont()).height();
  // With a head 15 px high and two body lines of 20.25: 10 + 15 + 5 + 40.5 + 11 = 81.5, rounded up
  // to 82, and 84 with the gap.
  return static_cast<int>(std::ceil(ITEM_TOP + head + HEAD_GAP + h + ITEM_BOTTOM)) + GAP;
}

// The width an item is laid out in: the list less its margins and the room of a scroll bar,
// whether it shows or not, so that the bar's coming and going measures nothing again.
double itemWidth(const QListView *list) {
  // Starts from the list's own width, not the viewport's, which shrinks when the bar appears. A
  // list of 320 with a bar of 14 gives 320 - 14 - 16 = 290.
  return list->width() - list->verticalScrollBar()->sizeHint().width() - 2.0 * LIST_PAD;
}

} // namespace

QString itemAccessibleText(const ChangeItem &item) {
  switch (item.kind) {
  case ItemKind::Note:
    return item.text;
  case ItemKind::Empty:
    return emptyTitle() + QStringLiteral(". ") + emptyText();
  case ItemKind::Change:
    break;
  }
  // The three strings go in with one arg() call, which fills their places in a single pass; with
  // chained calls, a "%4" inside the place or the document's text would be taken for a marker.
  return QStringLiteral("%1. %2, %3: %4")
      .arg(item.index + 1)
      .arg(kindLabel(item.type), item.place, plainBody(item.body));
}

// The state is kept by reference and must outlive the delegate.
ChangeItemDelegate::ChangeItemDelegate(const ViewState &state, QObject *parent)
    : QStyledItemDelegate(parent), m_state(state) {}

// Needed when the hunk ids come to mean other changes: the heights are keyed by id, and an old one
// would be taken for the new change.
void ChangeItemDelegate::forget() { m_heights.clear(); }

QSize ChangeItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  // The casts here and in paint() are unchecked: the delegate works only on a ChangeListModel used
  // directly, without a proxy model, and in a QListView.
  const auto *model = static_cast<const ChangeListModel *>(index.model());
  const double width = option.widget ? itemWidth(static_cast<const QListView *>(option.widget))
                                     : option.rect.width();
  const int row = index.row();
  // One width is kept at a time, so a new width throws out every height measured before.
  if (static_cast<int>(width) != m_heightsWidth) {
    m_heightsWidth = static_cast<int>(width);
    m_heights.clear();
  }
  // Changes by their hunk, so that another filter measures nothing again; notes by their row.
  const ChangeItem &item = model->item(row);
  // Rows map to negative keys, row 0 to -1 and row 3 to -4, which keeps them apart from hunk ids
  // of 0 and up. A row that gets another note needs forget() first, or it keeps the old height.
  const qint64 key = item.kind == ItemKind::Change ? item.hunk : -1 - qint64(row);
  auto it = m_heights.find(key);
  if (it == m_heights.end()) {
    it = m_heights.emplace(key, itemHeight(item, width)).first;
  }
  int h = it->second;
  // The list's margins are added after the lookup, because a change can be first or last under one
  // filter and in the middle under another. A single row gets both.
  if (row == 0) {
    h += LIST_PAD;
  }
  if (row == model->rowCount() - 1) {
    // A change's height already ends in GAP, so 6 more make the full margin of 8.
    h += LIST_PAD - GAP;
  }
  return {static_cast<int>(width), h};
}

void ChangeItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
  const auto *model = static_cast<const ChangeListModel *>(index.model());
  const ChangeItem &item = model->item(index.row());
  const Theme &t = theme();
  // Each of the three ways out of this method needs its own restore().
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  QRectF r(option.rect);
  // Takes off the margins that sizeHint() added to the first and last row, so the two conditions
  // must match the ones there.
  r.adjust(LIST_PAD, index.row() == 0 ? LIST_PAD : 0, -LIST_PAD,
           index.row() == model->rowCount() - 1 ? -(LIST_PAD - GAP) : 0);
  r.setBottom(r.bottom() - GAP + 1);
  if (option.widget) {
    // The width the item was measured at.
    r.setWidth(itemWidth(static_cast<const QListView *>(option.widget)));
  }

  if (item.kind == ItemKind::Note) {
    const QRectF box = r.adjusted(NOTE_OUT, NOTE_OUT, -NOTE_OUT, -(NOTE_OUT_BOTTOM - GAP));
    const QColor c = noteColor(item.cls);
    p->setPen(QPen(alpha(c, 0.35), 1));
    p->setBrush(alpha(c, 0.08));
    // Half a pixel inwards puts the 1 px pen on the middle of a pixel row, which keeps the line
    // sharp.
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), RADIUS_M, RADIUS_M);
    QTextLayout layout(item.text, noteFont());
    // The same text width as in itemHeight(): from 290, 290 - 8 - 24 = 258.
    layoutLines(layout, box.width() - 2 * NOTE_IN_X, NOTE_PX * NOTE_LINE, Qt::AlignLeft);
    p->setPen(c);
    layout.draw(p, box.topLeft() + QPointF(NOTE_IN_X, NOTE_IN_Y));
    p->restore();
    return;
  }
  if (item.kind == ItemKind::Empty) {
    const double inner = r.width() - 2 * EMPTY_IN_X;
    QTextLayout title(emptyTitle(), uiFont(15, 650));
    const double th = layoutLines(title, inner, 15 * EMPTY_LINE, Qt::AlignHCenter);
    QTextLayout text(emptyText(), uiFont(UI_SIZE));
    layoutLines(text, inner, UI_SIZE * EMPTY_LINE, Qt::AlignHCenter);
    p->setPen(t.color(Token::Ink));
    title.draw(p, r.topLeft() + QPointF(EMPTY_IN_X, EMPTY_IN_Y));
    p->setPen(t.color(Token::Muted));
    text.draw(p, r.topLeft() + QPointF(EMPTY_IN_X, EMPTY_IN_Y + th + 4));
    p->restore();
    return;
  }

  // The frame: current, lit or under the pointer.
  const bool current = item.index >= 0 && item.index == m_state.current();
  // The hovered value is compared with hunk ids, the current one with list positions. Without the
  // test for 0 or more, a hover of -1 would light items whose partner is -1.
  const int hovered = m_state.hovered();
  const bool lit = hovered >= 0 && (hovered == item.hunk || hovered == item.partner);
  const bool underPointer = option.state & QStyle::State_MouseOver;
  const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
  if (current) {
    // The wide, faint halo goes first; the frame is then filled over its inner part.
    p->setPen(QPen(alpha(t.color(Token::Focus), 0.14), 3));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(frame.adjusted(-1, -1, 1, 1), RADIUS_M + 1, RADIUS_M + 1);
    p->setPen(QPen(t.color(Token::Focus), 1));
    p->setBrush(t.paperSurface());
    p->drawRoundedRect(frame, RADIUS_M, RADIUS_M);
  } else if (lit || underPointer) {
    p->setPen(QPen(t.color(Token::Line), 1));
    p->setBrush(t.paperSurface());
    p->drawRoundedRect(frame, RADIUS_M, RADIUS_M);
  }
  // Marks the row the keys act on. It lies inside the frame, so both can be seen on one item.
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    p->setPen(QPen(t.color(Token::Focus), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(frame.adjusted(1, 1, -1, -1), RADIUS_M - 1, RADIUS_M - 1);
  }

  // The head: number, kind square and label, the place at the right.
  const QFontMetricsF hm(headFont());
  const double headY = r.top() + ITEM_TOP;
  // drawText() at a point takes the baseline, not the top of the text.
  const double baseline = headY + hm.ascent();
  double x = r.left() + ITEM_SIDE;
  const QString number = QString::number(item.index + 1);
  p->setFont(headFont());
  p->setPen(t.color(Token::Faint));
  p->drawText(QPointF(x, baseline), number);
  // The minimum width keeps the squares of short numbers in one column: at an average character of
  // 7 px, a 7 px digit still takes 11.2, plus 8.
  x += std::max(hm.horizontalAdvance(number), 1.6 * hm.averageCharWidth()) + 8;
  paintKindSquare(*p, QRectF(x, headY + (hm.height() - SQUARE) / 2, SQUARE, SQUARE), item.type);
  x += SQUARE + 6;
  QFont kindFont = uiFont(HEAD_PX, 600);
  p->setFont(kindFont);
  p->setPen(t.color(Token::Ink));
  p->drawText(QPointF(x, baseline), kindLabel(item.type));
  p->setFont(headFont());
  p->setPen(t.color(Token::Muted));
  // Measured with the head font, so the painter must be back on that font before the place is
  // drawn.
  const double placeW = hm.horizontalAdvance(item.place);
  p->drawText(QPointF(r.right() - ITEM_SIDE - placeW, baseline), item.place);

  // The body.
  const Body body = bodyOf(item.body);
  QTextLayout layout(body.text, bodyFont());
  // Set before the lines are laid out, because the label weight takes part in shaping the text.
  layout.setFormats(body.formats);
  layoutLines(layout, r.width() - 2 * ITEM_SIDE, bodyLineH(), Qt::AlignLeft);
  const QPointF at(r.left() + ITEM_SIDE, headY + hm.height() + HEAD_GAP);
  // Tints go under the text, so they are painted first.
  paintTints(*p, layout, item.body, at, bodyLineH());
  p->setPen(t.color(Token::Ink));
  layout.draw(p, at);
  p->restore();
}

} // namespace tessaro
