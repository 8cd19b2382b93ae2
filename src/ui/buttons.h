// The application's buttons, painted from the theme tokens: round icon buttons and the pill
// buttons of dialogs and the top bar.
#pragma once

#include "ui/icons.h"

#include <QAbstractButton>

#include <optional>

namespace tessaro {

// Shared by both kinds: theme repaints, hover tracking and a focus ring for keyboard focus only.
class ThemedButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit ThemedButton(QWidget *parent = nullptr);

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool keyboardFocus() const { return m_keyboardFocus; }
  void paintFocusRing(QPainter &p, const QRectF &r, double radius) const;

private:
  bool m_keyboardFocus = false;
};

// A round button holding one icon: transparent, the ink at 8 % under the pointer, the focus
// colour at 16 % behind a focus-coloured icon while pressed or checked, 35 % opacity disabled.
class IconButton : public ThemedButton {
  Q_OBJECT
public:
  IconButton(Icon icon, const QString &tip, QWidget *parent = nullptr, int diameter = 32,
             int iconPx = 18);
  // A circle with a 1 px line-coloured border on the chrome colour (the landing's swap button).
  void setBordered(bool on);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Icon m_icon;
  int m_diameter;
  int m_iconPx;
  bool m_bordered = false;
};

// A pill 34 px high with 14 px at the sides, a hairline border and weight 550; the primary kind
// is ink with chrome text, the plain kind paper with dark text (the second chrome colour and ink
// in the dark theme). An optional 16 px icon sits 8 px before the text.
class PillButton : public ThemedButton {
  Q_OBJECT
public:
  PillButton(const QString &text, bool primary, QWidget *parent = nullptr);
  void setIcon(Icon icon);
  // Only the icon, in a round button 34 px wide, where space is short; the text becomes the
  // tooltip.
  void setIconOnly(bool on);
  bool iconOnly() const { return m_iconOnly; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_primary;
  bool m_iconOnly = false;
  std::optional<Icon> m_icon;
};

} // namespace tessaro
