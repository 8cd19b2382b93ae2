/*
 * Paints a dashed frame and a message over the workspace while files are dragged across it.
 * showMark stores the mark and the pane, and paintEvent works from that stored state. The marks
 * that cover the workspace are drawn over a blurred picture of it, taken on entering them rather
 * than at each paint.
 */
#include "ui/drag_overlay.h"

#include "ui/backdrop.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QPainter>

namespace tessaro {

DragOverlay::DragOverlay(QWidget *workspace) : QWidget(workspace) {
  setObjectName(QStringLiteral("dropOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void DragOverlay::showMark(DropMark mark, const QRect &pane) {
  if (mark == m_mark && pane == m_pane) {
    return;
  }
  // Read before m_mark changes: Two to Many keeps the picture, Pane to Two takes a new one.
  const bool wasCovering = m_mark == DropMark::Two || m_mark == DropMark::Many;
  m_mark = mark;
  m_pane = pane;
  if (mark == DropMark::None) {
    hide();
    return;
  }
  setGeometry(parentWidget()->rect());
  if ((mark == DropMark::Two || mark == DropMark::Many) && !wasCovering) {
    // Coming from Pane the overlay is already visible, so the flag keeps paintEvent from drawing
    // it into its own backdrop.
    m_grabbing = true;
    m_backdrop = blurredBackdrop(parentWidget(), rect(), 8);
    m_grabbing = false;
  }
  show();
  raise();
  update();
}

void DragOverlay::paintEvent(QPaintEvent *) {
  if (m_grabbing || m_mark == DropMark::None) {
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  QRectF area = rect();
  QColor color = t.color(m_mark == DropMark::Many ? Token::Old : Token::Focus);
  QString text;
  double tint = 0.08;
  double textPx = 20;
  if (m_mark == DropMark::Pane) {
    area = m_pane;
    tint = 0.10;
    textPx = 18;
    text = QStringLiteral("Rilascia per sostituire questo documento");
  } else {
    if (!m_backdrop.isNull()) {
      p.drawImage(rect(), m_backdrop);
    }
    p.fillRect(rect(), alpha(t.color(Token::Canvas), 0.86));
    text = m_mark == DropMark::Two ? QStringLiteral("Rilascia per avviare un nuovo confronto")
                                   : QStringLiteral("Puoi confrontare solo due file alla volta");
  }
  const QRectF box = area.adjusted(12, 12, -12, -12);
  p.setBrush(alpha(color, tint));
  QPen pen(color, 2);
  // Dashes are counted in pen widths: at width 2, 8 px on and 6 px off.
  pen.setDashPattern({4, 3});
  p.setPen(pen);
  p.drawRoundedRect(box, 14, 14);
  p.setFont(uiFont(textPx, 600));
  p.setPen(color);
  p.drawText(box.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace tessaro
