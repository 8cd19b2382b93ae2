/*
 * Draws one half of a two-part drop target and turns clicks, keys and drops into signals. It
 * stores no file: each paint reads the slot for its side from the run state, and picked() and
 * dropped() leave changing that slot to their receivers. Its own state is the flag for a drag
 * hovering over it, which enlarges and lights the drawing. The two halves meet at a seam, so the
 * geometry, outline and border are mirrored by side, and each half draws its share of the seam.
 */
#include "ui/drop_zone.h"

#include "core/strings.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr double CORNER = 18;
constexpr double BORDER = 1.5;

struct MarkedRun {
  QString text;
  bool underline = false;
};

// The catalogue's two marks: "<br>" breaks the line, "<u>…</u>" underlines.
QList<QList<MarkedRun>> markedLines(const QString &marked) {
  QList<QList<MarkedRun>> lines;
  for (const QString &line : marked.split(QStringLiteral("<br>"))) {
    QList<MarkedRun> runs;
    // Starts afresh on each line, so an underline doesn't carry over a line break.
    bool underline = false;
    QString rest = line;
    while (!rest.isEmpty()) {
      // Looks just for the tag that would switch the current style. "or " followed by an
      // underlined phrase gives a plain run and an underlined one; an empty stretch gives none.
      const QString tag = underline ? QStringLiteral("</u>") : QStringLiteral("<u>");
      const qsizetype at = rest.indexOf(tag);
      const QString text = at < 0 ? rest : rest.left(at);
      if (!text.isEmpty()) {
        runs.append({text, underline});
      }
      if (at < 0) {
        break;
      }
      rest = rest.mid(at + tag.size());
      underline = !underline;
    }
    // A line without runs is kept, so it still takes up its height when painted.
    lines.append(runs);
  }
  return lines;
}

// The zone's outline: the outer corners rounded, the two at the seam square.
QPainterPath outline(const QRectF &r, bool left) {
  // Runs from the top of the seam round the outer edges to its bottom and stays open, so stroking
  // it leaves the seam out.
  QPainterPath path;
  // arcTo() takes the square around the full circle, so its side is twice the radius. Angles count
  // anticlockwise from three o'clock: 90 to 180 is the top left corner.
  const double d = 2 * CORNER;
  if (left) {
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + CORNER, r.top());
    path.arcTo(QRectF(r.left(), r.top(), d, d), 90, 90);
    path.lineTo(r.left(), r.bottom() - CORNER);
    path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 180, 90);
    path.lineTo(r.right(), r.bottom());
  } else {
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - CORNER, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - CORNER);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left(), r.bottom());
  }
  return path;
}

} // namespace

// The state is kept by reference and must outlive the widget.
DropZone::DropZone(int side, const RunState &state, QWidget *parent)
    : QWidget(parent), m_side(side), m_state(state) {
  setObjectName(QStringLiteral("drop"));
  setProperty("side", side);
  setAcceptDrops(true);
  // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in paintEvent
  // depends on.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Reached by Tab but not by clicking, so a click doesn't leave the zone lit by focus.
  setFocusPolicy(Qt::TabFocus);
  setMinimumHeight(ZONE_MIN_H + 2 * ZONE_ROOM);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// There is no room on the seam side, so neighbouring zones touch. A left widget of 400 by 268 px
// gives a zone from x = 4 to 400 and y = 4 to 264.
QRectF DropZone::zoneRect() const {
  const QRectF r = rect();
  return m_side == 0 ? r.adjusted(ZONE_ROOM, ZONE_ROOM, 0, -ZONE_ROOM)
                     : r.adjusted(0, ZONE_ROOM, -ZONE_ROOM, -ZONE_ROOM);
}

void DropZone::mouseReleaseEvent(QMouseEvent *event) {
  // Letting go outside the widget cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit picked(m_side);
  }
}

void DropZone::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    emit picked(m_side);
    return;
  }
  QWidget::keyPressEvent(event);
}

void DropZone::dragEnterEvent(QDragEnterEvent *event) {
  // Counting is enough here; draggedFiles() would look up every file on disk.
  if (dragCount(event->mimeData()) == 0) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  m_over = true;
  update();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent *) {
  m_over = false;
  update();
}

void DropZone::dropEvent(QDropEvent *event) {
  // A drop ends the drag without a leave event, so the flag has to be cleared here too.
  m_over = false;
  update();
  event->acceptProposedAction();
  emit dropped(draggedFiles(event->mimeData()), m_side);
}

void DropZone::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  const bool left = m_side == 0;
  QRectF zone = zoneRect();
  if (m_over) {
    // Grows away from the seam, so the two zones keep meeting.
    const QPointF fix(left ? zone.right() : zone.left(), zone.center().y());
    // Scales about the middle of the seam, which stays put. A zone 396 px wide gains 3.96 px at
    // its outer edge, within the 4 px of ZONE_ROOM.
    p.translate(fix);
    p.scale(1.01, 1.01);
    p.translate(-fix);
  }
  const auto &file = m_state.pendingFile(m_side);
  const bool lit = m_over || underMouse() || hasFocus();
  QColor back = file ? t.paperSurface() : t.color(Token::Chrome);
  QColor border = t.color(Token::Line);
  if (file) {
    border = mix(border, t.color(left ? Token::Old : Token::New), 0.45);
  }
  // Has to follow the file's tint, because the focus colour replaces that border.
  if (lit) {
    border = t.color(Token::Focus);
    back = mix(back, t.color(Token::Focus), 0.05);
  }
  // Outer edges drawn inside the zone at full width, the seam edge at half width on each side.
  const QRectF edge = left ? zone.adjusted(BORDER / 2, BORDER / 2, 0, -BORDER / 2)
                           : zone.adjusted(0, BORDER / 2, -BORDER / 2, -BORDER / 2);
  QPainterPath shape = outline(edge, left);
  // Closed for the fill alone; the stroke below takes a fresh open outline.
  shape.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawPath(shape);
  QPen pen(border, BORDER);
  if (!file) {
    pen.setDashPattern({4, 3});
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline(edge, left));
  QPen seam(border, BORDER / 2);
  if (!file) {
    // Dashes are measured in pen widths. The seam's pen is half as wide, so the numbers double to
    // match: 8 × 0.75 = 4 × 1.5 = 6 px.
    seam.setDashPattern({8, 6});
  }
  p.setPen(seam);
  // A quarter of the border inwards puts the 0.75 px line wholly inside this zone; the neighbour's
  // line completes the 1.5 px.
  const double sx = left ? zone.right() - BORDER / 4 : zone.left() + BORDER / 4;
  p.drawLine(QPointF(sx, edge.top()), QPointF(sx, edge.bottom()));

  p.setFont(uiFont(12, 500));
  p.setPen(t.color(Token::Faint));
  p.drawText(QRectF(zone.left() + 20, zone.top() + 16, zone.width() / 2, 18),
             Qt::AlignLeft | Qt::AlignVCenter,
             left ? QStringLiteral("A sinistra") : QStringLiteral("A destra"));
  if (file) {
    paintCard(p, zone, *file);
  } else {
    paintEmpty(p, zone);
  }
}

void DropZone::paintEmpty(QPainter &p, const QRectF &zone) const {
  const Theme &t = theme();
  const QFont heading = uiFont(16, 600);
  const QFont hint = uiFont(13.5);
  const QFontMetricsF hfm(hint);
  const double lineH = 13.5 * 1.5;
  const auto lines = markedLines(tx(
      QStringLiteral("Drag a .docx or .pdf file here<br>or <u>choose it from your computer</u>")));
  // Sums the same steps by which y advances below, so a changed gap must be changed in both
  // places. Two lines of hint add 2 × 20.25 = 40.5 px.
  const double total = GLYPH_H + 16 + 22 + 6 + lineH * lines.size();
  double y = zone.center().y() - total / 2;

  p.save();
  p.translate(zone.center().x() - GLYPH_W / 2, y);
  paintFileGlyph(p, std::nullopt);
  p.restore();
  y += GLYPH_H + 16;

  p.setFont(heading);
  p.setPen(t.color(Token::Ink));
  p.drawText(QRectF(zone.left(), y, zone.width(), 22), Qt::AlignCenter,
             tx(m_side == 0 ? QStringLiteral("Original version") : QStringLiteral("New version")));
  y += 22 + 6;

  for (const auto &line : lines) {
    // The whole line is measured before drawing, since centring needs its full width.
    double w = 0;
    for (const MarkedRun &run : line) {
      w += hfm.horizontalAdvance(run.text);
    }
    double x = zone.center().x() - w / 2;
    // Splits the spare line height evenly above and below the text, then goes down by the ascent
    // to the baseline.
    const double base = y + (lineH - hfm.height()) / 2 + hfm.ascent();
    for (const MarkedRun &run : line) {
      QFont f = hint;
      f.setUnderline(run.underline);
      p.setFont(f);
      p.setPen(run.underline ? t.color(Token::Focus) : t.color(Token::Muted));
      p.drawText(QPointF(x, base), run.text);
      x += hfm.horizontalAdvance(run.text);
    }
    y += lineH;
  }
}

void DropZone::paintCard(QPainter &p, const QRectF &zone, const FileRef &file) const {
  const Theme &t = theme();
  const QFont nameFont = uiFont(15, 600);
  const QFontMetricsF nfm(nameFont);
  const double nameW = std::min(zone.width() - 48, 32 * nfm.averageCharWidth());
  QTextLayout layout(file.name, nameFont);
  QTextOption option(Qt::AlignHCenter);
  // File names may have no spaces, so they can break at any character.
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const double lineH = nfm.height() + 1;
  double nameH = 0;
  // Each line needs its width before the next is created, as that decides how much text it takes.
  // createLine() returns an invalid line once the text is used up.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(nameW);
    line.setPosition(QPointF(0, nameH));
    nameH += lineH;
  }
  layout.endLayout();

  const double total = GLYPH_H + 14 + nameH + 6 + 20;
  double y = zone.center().y() - total / 2;
  p.save();
  p.translate(zone.center().x() - GLYPH_W / 2, y);
  // Goes by the name alone, and names with any other ending get the Docx glyph too.
  paintFileGlyph(p, file.name.endsWith(u".pdf", Qt::CaseInsensitive) ? DocKind::Pdf
                                                                     : DocKind::Docx);
  p.restore();
  y += GLYPH_H + 14;
  p.setPen(t.color(Token::Ink));
  layout.draw(&p, QPointF(zone.center().x() - nameW / 2, y));
  y += nameH + 6;
  p.setFont(uiFont(13));
  p.setPen(t.color(Token::Muted));
  p.drawText(QRectF(zone.left(), y, zone.width(), 20), Qt::AlignCenter,
             fmtSize(file.size) + QStringLiteral(" · ") + tx(QStringLiteral("click to change")));
}

} // namespace tessaro
