/*
 * Builds the words for a changed passage and paints them in a box beside the pointer. tipContent
 * picks the pieces, tipText joins them into one string with format ranges, and the widget lays
 * that string out twice: once to find its size and again to paint. Both passes share the font,
 * line height and wrapping, so the text fits the measured box. The widget itself is larger than
 * the visible box by the shadow margin on every side, and tipPosition deals with the box alone.
 */
#include "nav/change_tooltip.h"

#include "ui/backdrop.h"
#include "ui/fonts.h"
#include "ui/text_lines.h"
#include "ui/theme.h"

#include <QPainter>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr int MAX_W = 340;
constexpr int PAD_Y = 8, PAD_X = 11;
constexpr double TEXT_PX = 12.5;
constexpr double LINE_H = 12.5 * 1.45;
constexpr int SHADOW = 20; // room for the soft shadow around the box
constexpr int EDGE = 12;
constexpr QRgb TIP_REMOVED = 0xFFFF8C9A;
constexpr QRgb TIP_ADDED = 0xFF6EE7B7;

// The tooltip's text as one layout: the kind, the body, the detail, each on its own line.
struct TipText {
  QString text;
  QList<QTextLayout::FormatRange> formats;
};

TipText tipText(const TipContent &c) {
  TipText t;
  // A range starts at the text's length before the append, so the ranges never overlap. The
  // separators are added outside this helper and carry no format: after a kind of 4 characters,
  // the first body piece starts at 5.
  const auto add = [&t](const QString &s, const QTextCharFormat &f) {
    QTextLayout::FormatRange r;
    r.start = static_cast<int>(t.text.size());
    r.length = static_cast<int>(s.size());
    r.format = f;
    t.formats.append(r);
    t.text += s;
  };
  QTextCharFormat kind;
  kind.setFontWeight(650);
  add(c.kind, kind);
  if (!c.body.empty()) {
    t.text += QChar::LineSeparator;
  }
  for (const TextPiece &piece : c.body) {
    QTextCharFormat f;
    switch (piece.style) {
    case PieceStyle::Removed:
      // Removed text is struck out and then takes the removed colour from the next case; a label
      // takes the colour only.
      f.setFontStrikeOut(true);
      [[fallthrough]];
    case PieceStyle::LabelRemoved:
      f.setForeground(QColor::fromRgba(TIP_REMOVED));
      break;
    case PieceStyle::Inserted:
    case PieceStyle::LabelAdded:
      f.setForeground(QColor::fromRgba(TIP_ADDED));
      break;
    // No foreground is set, so these pieces are drawn with the painter's pen from paintEvent.
    case PieceStyle::Context:
    case PieceStyle::Moved:
      break;
    }
    add(piece.text, f);
  }
  if (!c.detail.isEmpty()) {
    t.text += QChar::LineSeparator;
    add(c.detail, {});
  }
  return t;
}

// Lays the text out within `width`; returns the widest line and the height. The kind's line has
// 2 px more below it.
QSizeF layoutTip(QTextLayout &layout, double width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return layoutFixedLines(layout, width, LINE_H, option, 2);
}

} // namespace

TipContent tipContent(const Hunk &h, const DocumentModel &a, const DocumentModel &b) {
  TipContent c;
  c.kind = kindLabel(h.type);
  // A visual hunk is described by its label and detail alone, without reading its text ranges. Any
  // type other than Add gets the removed colour.
  if (h.vis) {
    c.body.push_back(
        {h.type == HunkType::Add ? PieceStyle::LabelAdded : PieceStyle::LabelRemoved,
         h.vis->label});
    c.detail = h.vis->detail;
    return c;
  }
  // Both halves of a move carry the same kind of tip: the text comes from `a`, or from `b` when
  // that snippet is empty.
  if (h.type == HunkType::Move) {
    QString moved = snippet(a, h.a0, h.a1, TIP_SNIPPET);
    if (moved.isEmpty()) {
      moved = snippet(b, h.b0, h.b1, TIP_SNIPPET);
    }
    c.body.push_back({PieceStyle::Context, moved});
    return c;
  }
  // An empty range means nothing on that side: with a0 = a1 = 5 there is no removed piece and no
  // arrow, just the insertion.
  const bool removed = h.a1 > h.a0;
  const bool inserted = h.b1 > h.b0;
  if (removed) {
    c.body.push_back({PieceStyle::Removed, snippet(a, h.a0, h.a1, TIP_SNIPPET)});
  }
  if (removed && inserted) {
    c.body.push_back({PieceStyle::Context, QStringLiteral(" → ")});
  }
  if (inserted) {
    c.body.push_back({PieceStyle::Inserted, snippet(b, h.b0, h.b1, TIP_SNIPPET)});
  }
  return c;
}

// For a 200 x 50 tip in an 800 x 600 window and a pointer at (700, 570), left is min(588, 714) =
// 588. Top would be 588, which ends at 638, so it flips to 508. The final clamp keeps the top left
// corner visible when the tip doesn't fit.
QPoint tipPosition(QPoint pointer, QSize size, QSize window) {
  const int left = std::min(window.width() - size.width() - EDGE, pointer.x() + 14);
  int top = pointer.y() + 18;
  if (top + size.height() > window.height()) {
    top = pointer.y() - size.height() - 12;
  }
  return {std::max(0, left), std::max(0, top)};
}

ChangeTip::ChangeTip(QWidget *window) : QWidget(window) {
  setObjectName(QStringLiteral("tip"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize ChangeTip::bubbleSize() const {
  QTextLayout layout(tipText(m_content).text, uiFont(TEXT_PX));
  layout.setFormats(tipText(m_content).formats);
  const QSizeF used = layoutTip(layout, MAX_W - 2 * PAD_X);
  // Rounding up keeps the painted width from falling below the widest measured line, which could
  // make it wrap again.
  return {static_cast<int>(std::ceil(used.width())) + 2 * PAD_X,
          static_cast<int>(std::ceil(used.height())) + 2 * PAD_Y};
}

void ChangeTip::showTip(const TipContent &content, QPoint pointer) {
  // The content must be stored before moveTip, which measures it to size the widget.
  m_content = content;
  moveTip(pointer);
  show();
  raise();
  update();
}

void ChangeTip::moveTip(QPoint pointer) {
  const QSize size = bubbleSize();
  // The parent must exist, as its size bounds the tip.
  const QPoint at = tipPosition(pointer, size, parentWidget()->size());
  setGeometry(QRect(at, size).adjusted(-SHADOW, -SHADOW, SHADOW, SHADOW));
}

void ChangeTip::hideTip() { hide(); }

QRect ChangeTip::bubbleGeometry() const {
  return geometry().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
}

void ChangeTip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  const QRectF box = QRectF(rect()).adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
  paintSoftShadow(p, box, RADIUS_M, t.isDark());
  p.setPen(Qt::NoPen);
  p.setBrush(t.color(Token::Ink));
  p.drawRoundedRect(box, RADIUS_M, RADIUS_M);
  const TipText text = tipText(m_content);
  QTextLayout layout(text.text, uiFont(TEXT_PX));
  layout.setFormats(text.formats);
  layoutTip(layout, box.width() - 2 * PAD_X);
  p.setPen(t.color(Token::Chrome));
  layout.draw(&p, box.topLeft() + QPointF(PAD_X, PAD_Y));
}

} // namespace tessaro
