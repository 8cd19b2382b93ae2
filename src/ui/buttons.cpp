/*
 * Draws round icon buttons and pill-shaped text buttons, with colours read from the theme at each
 * paint. ThemedButton gives both their repainting on hover and theme changes, and a focus ring for
 * keyboard use; both paint methods draw the fill, then the content, then the ring on top.
 * PillButton's sizeHint() and paintEvent() add up the same widths and must change together.
 */
#include "ui/buttons.h"

#include "ui/fonts.h"
#include "ui/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace tessaro {

ThemedButton::ThemedButton(QWidget *parent) : QAbstractButton(parent) {
  // Makes Qt repaint as the pointer enters and leaves; the underMouse() checks in the paint
  // methods rely on it.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ThemedButton::focusInEvent(QFocusEvent *event) {
  // Only Tab and Shift+Tab turn the ring on; focus by click, shortcut or window activation leaves
  // it off.
  m_keyboardFocus =
      event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(event);
}

void ThemedButton::focusOutEvent(QFocusEvent *event) {
  m_keyboardFocus = false;
  QAbstractButton::focusOutEvent(event);
}

void ThemedButton::paintFocusRing(QPainter &p, const QRectF &r, double radius) const {
  if (!m_keyboardFocus || !hasFocus()) {
    return;
  }
  p.setPen(QPen(tok(Token::Focus), 2));
  p.setBrush(Qt::NoBrush);
  // Inset by half the 2 px pen so the stroke stays inside r, with the radius reduced by the same
  // amount to keep the curves parallel.
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

IconButton::IconButton(Icon icon, const QString &tip, QWidget *parent, int diameter, int iconPx)
    : ThemedButton(parent), m_icon(icon), m_diameter(diameter), m_iconPx(iconPx) {
  setToolTip(tip);
  setAccessibleName(tip);
  setFixedSize(diameter, diameter);
}

void IconButton::setBordered(bool on) {
  m_bordered = on;
  update();
}

QSize IconButton::sizeHint() const { return {m_diameter, m_diameter}; }

void IconButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) {
    p.setOpacity(0.35);
  }
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool pressed = isDown() || isChecked();
  QColor back = Qt::transparent;
  if (m_bordered) {
    back = tok(Token::Chrome);
  }
  // Pressed or checked wins over hover. A bordered button mixes the tint into its own fill, while
  // a borderless one gets a translucent tint that lets what lies behind show through.
  if (pressed) {
    back = m_bordered ? mix(tok(Token::Chrome), tok(Token::Focus), 0.16)
                      : alpha(tok(Token::Focus), 0.16);
  } else if (underMouse() && isEnabled()) {
    back =
        m_bordered ? mix(tok(Token::Chrome), tok(Token::Ink), 0.06) : alpha(tok(Token::Ink), 0.08);
  }
  p.setPen(m_bordered ? QPen(tok(Token::Line), 1) : Qt::NoPen);
  p.setBrush(back);
  p.drawEllipse(r);
  paintIcon(p, m_icon,
            QRectF((width() - m_iconPx) / 2.0, (height() - m_iconPx) / 2.0, m_iconPx, m_iconPx),
            pressed ? tok(Token::Focus) : tok(Token::Ink));
  paintFocusRing(p, r, r.height() / 2);
}

PillButton::PillButton(const QString &text, bool primary, QWidget *parent)
    : ThemedButton(parent), m_primary(primary) {
  setText(text);
  setFont(uiFont(UI_SIZE, 550));
  setFixedHeight(34);
}

void PillButton::setIcon(Icon icon) {
  m_icon = icon;
  updateGeometry();
}

void PillButton::setIconOnly(bool on) {
  // paintEvent() dereferences m_icon in the icon-only form, so the call is ignored until setIcon()
  // has been made.
  if (on == m_iconOnly || !m_icon) {
    return;
  }
  m_iconOnly = on;
  // The hidden text moves into the tool tip and the accessible name; switching back empties both,
  // whatever they held.
  setToolTip(on ? text() : QString());
  setAccessibleName(on ? text() : QString());
  updateGeometry();
  update();
}

QSize PillButton::sizeHint() const {
  if (m_iconOnly) {
    return {34, 34};
  }
  const int textW = QFontMetrics(font()).horizontalAdvance(text());
  // With an icon and 100 px of text this gives 14 + 24 + 100 + 14 = 152.
  return {14 + (m_icon ? 16 + 8 : 0) + textW + 14, 34};
}

void PillButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) {
    p.setOpacity(0.35);
  }
  const Theme &t = theme();
  QColor back = m_primary ? t.color(Token::Ink) : t.paperSurface();
  const QColor ink = m_primary ? t.color(Token::Chrome)
                               : (t.isDark() ? t.color(Token::Ink) : QColor::fromRgba(BUTTON_TEXT));
  if (isDown()) {
    back = mix(back, t.color(Token::Focus), 0.16);
  } else if (underMouse() && isEnabled()) {
    back =
        m_primary ? mix(back, t.color(Token::Chrome), 0.12) : mix(back, t.color(Token::Ink), 0.05);
  }
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A primary button's border takes its current fill colour, hover and press included, so no
  // outline shows.
  p.setPen(QPen(m_primary ? back : t.color(Token::Line), 1));
  p.setBrush(back);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  if (m_iconOnly) {
    paintIcon(p, *m_icon, QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16), ink);
    paintFocusRing(p, r, r.height() / 2);
    return;
  }
  const int textW = QFontMetrics(font()).horizontalAdvance(text());
  const int contentW = (m_icon ? 16 + 8 : 0) + textW;
  // At a width of 152 with 124 px of content, x is 14, the margin in sizeHint(); a wider button
  // keeps the content centred.
  double x = (width() - contentW) / 2.0;
  if (m_icon) {
    paintIcon(p, *m_icon, QRectF(x, (height() - 16) / 2.0, 16, 16), ink);
    x += 16 + 8;
  }
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  paintFocusRing(p, r, r.height() / 2);
}

} // namespace tessaro
