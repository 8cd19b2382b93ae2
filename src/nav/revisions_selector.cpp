/*
 * Draws a two-part switch and reports which mode the user asks for, without adopting it. A click
 * leaves the pressed half as it was and emits modeChosen; the display follows only when setMode is
 * called with the new mode. The selector paints the track, and each button paints its own pressed
 * or hovered face over it.
 */
#include "nav/revisions_selector.h"

#include "core/strings.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessaro {
namespace {
constexpr double SEGMENT_PX = 12;
}

SegmentButton::SegmentButton(const QString &text, QWidget *parent) : ThemedButton(parent) {
  setText(text);
  setAccessibleName(text);
  setCheckable(true);
  setFont(uiFont(SEGMENT_PX, 550));
}

// The text is centred, so the extra 20 px leave 10 on each side: a 52 px label asks for 72.
QSize SegmentButton::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 20, 24}; }

void SegmentButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool on = isChecked();
  if (on) {
    // A faint shadow under the pressed half.
    p.setPen(Qt::NoPen);
    // Drawn before the paper face, which covers all but the strip showing 1 px lower.
    p.setBrush(QColor(26, 34, 51, 28));
    p.drawRoundedRect(r.translated(0, 1), 6, 6);
    p.setBrush(tok(Token::Paper));
    p.drawRoundedRect(r, 6, 6);
  } else if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(tok(Token::Ink), 0.05));
    p.drawRoundedRect(r, 6, 6);
  }
  p.setFont(font());
  p.setPen(on ? QColor::fromRgba(BUTTON_TEXT) : tok(Token::Muted));
  p.drawText(rect(), Qt::AlignCenter, text());
  paintFocusRing(p, r, 6);
}

RevisionSelector::RevisionSelector(QWidget *parent)
    : QWidget(parent), m_accept(new SegmentButton(tx(QStringLiteral("Accepted")), this)),
      m_reject(new SegmentButton(tx(QStringLiteral("Rejected")), this)) {
  setObjectName(QStringLiteral("seg"));
  setAccessibleName(tx(QStringLiteral("Tracked changes")));
  m_accept->setToolTip(
      tx(QStringLiteral("Compare the text as if all tracked changes were accepted")));
  m_reject->setToolTip(
      tx(QStringLiteral("Compare the text as if all tracked changes were rejected")));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  row->addWidget(m_accept);
  row->addWidget(m_reject);
  // Qt has already toggled a checkable button when clicked arrives, so both are first set back to
  // m_mode. In Accept, a click on the reject button unchecks it again, then emits
  // modeChosen(Reject).
  const auto choose = [this](RevisionMode mode) {
    // The pressed button stays pressed: a click on it does nothing.
    setMode(m_mode);
    if (mode != m_mode) {
      emit modeChosen(mode);
    }
  };
  connect(m_accept, &QAbstractButton::clicked, this,
          [choose] { choose(RevisionMode::Accept); });
  connect(m_reject, &QAbstractButton::clicked, this,
          [choose] { choose(RevisionMode::Reject); });
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// setChecked does not emit clicked, so calling this from choose or from outside cannot start
// another choice.
void RevisionSelector::setMode(RevisionMode mode) {
  m_mode = mode;
  m_accept->setChecked(mode == RevisionMode::Accept);
  m_reject->setChecked(mode == RevisionMode::Reject);
}

void RevisionSelector::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tok(Token::Chrome2));
  p.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace tessaro
