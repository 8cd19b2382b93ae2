/*
 * Holds the colour table and the single `Theme` object whose mark selects a column of it. `start`,
 * `toggle` and outside callers all go through `setMark`, which renews Qt's palette and then emits
 * `changed` for the widgets that paint with tokens.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>

#include <array>

namespace tessaro {
namespace {

struct TokenValue {
  QRgb light;
  QRgb dark;
};

// In the order of `Token`.
constexpr std::array<TokenValue, TOKEN_COUNT> TOKENS = {{
    {0xFFE6EAF0, 0xFF161B26}, // canvas
    {0xFFF8F9FB, 0xFF1D2331}, // chrome
    {0xFFEEF1F5, 0xFF252C3C}, // chrome-2
    {0xFF203A59, 0xFFF8F7F3}, // brand
    {0xFFD5DBE4, 0xFF313A4D}, // line
    {0xFF1A2233, 0xFFE7EAF1}, // ink
    {0xFF5E6779, 0xFFA3ACBE}, // muted
    {0xFF8A93A5, 0xFF6F7A90}, // faint
    {0xFFD7263D, 0xFFFF5468}, // old
    {0xFF0E9F6E, 0xFF2BD49A}, // new
    {0xFFC07D10, 0xFFF2A93B}, // move
    {0xFF2C5F9E, 0xFF8DB4E8}, // focus
    {0xFFFFFFFF, 0xFFF4F5F7}, // paper
}};

} // namespace

// The enum value is the row index, so a new `Token` needs its row at the same position and a
// higher `TOKEN_COUNT`.
QColor tokenColor(Token token, bool dark) {
  const TokenValue &v = TOKENS[static_cast<size_t>(token)];
  return QColor::fromRgba(dark ? v.dark : v.light);
}

QColor alpha(QColor color, double share) {
  color.setAlphaF(static_cast<float>(color.alphaF() * share));
  return color;
}

QColor mix(const QColor &base, const QColor &top, double share) {
  // Adding 0.5 before the cut rounds to the nearest value: 10 and 20 at 0.25 give 13.
  const auto channel = [share](int a, int b) {
    return static_cast<int>(a + (b - a) * share + 0.5);
  };
  return QColor(channel(base.red(), top.red()), channel(base.green(), top.green()),
                channel(base.blue(), top.blue()));
}

Theme &Theme::instance() {
  static Theme the;
  return the;
}

void Theme::start(QSettings &store, bool systemDark) {
  const QVariant stored = store.value(THEME_KEY);
  // A stored choice wins over the system, and the system's preference is not written to the store.
  if (stored.isValid()) {
    setMark(stored.toString());
  } else {
    setMark(systemDark ? QStringLiteral("dark") : QString());
  }
}

void Theme::toggle(QSettings &store) {
  setMark(isDark() ? QStringLiteral("light") : QStringLiteral("dark"));
  store.setValue(THEME_KEY, m_mark);
}

void Theme::setMark(const QString &mark) {
  m_mark = mark;
  // Only a `QApplication` can take a widget palette; without one the mark still changes and
  // `changed` is still emitted.
  if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
    applyPalette();
  }
  emit changed();
}

bool systemPrefersDark() {
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  return window.lightnessF() < 0.5;
}

void applyPalette() {
  const Theme &t = theme();
  QPalette p;
  p.setColor(QPalette::Window, t.color(Token::Chrome));
  p.setColor(QPalette::WindowText, t.color(Token::Ink));
  // `Paper` stays nearly white in the dark theme, where the light `Ink` would not be readable on
  // it.
  p.setColor(QPalette::Base, t.isDark() ? t.color(Token::Canvas) : t.color(Token::Paper));
  p.setColor(QPalette::AlternateBase, t.color(Token::Chrome2));
  p.setColor(QPalette::Text, t.color(Token::Ink));
  p.setColor(QPalette::Button, t.color(Token::Chrome2));
  p.setColor(QPalette::ButtonText, t.color(Token::Ink));
  p.setColor(QPalette::BrightText, t.color(Token::Old));
  p.setColor(QPalette::Highlight, t.color(Token::Focus));
  p.setColor(QPalette::HighlightedText, t.color(Token::Chrome));
  // Tooltips are inverted: ink as the ground, chrome as the text.
  p.setColor(QPalette::ToolTipBase, t.color(Token::Ink));
  p.setColor(QPalette::ToolTipText, t.color(Token::Chrome));
  p.setColor(QPalette::PlaceholderText, t.color(Token::Faint));
  p.setColor(QPalette::Link, t.color(Token::Focus));
  p.setColor(QPalette::Mid, t.color(Token::Line));
  p.setColor(QPalette::Dark, t.color(Token::Line));
  // `setColor` without a group sets all groups, so the disabled colours must come after the
  // general ones or they would be overwritten.
  p.setColor(QPalette::Disabled, QPalette::Text, t.color(Token::Faint));
  p.setColor(QPalette::Disabled, QPalette::WindowText, t.color(Token::Faint));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, t.color(Token::Faint));
  QApplication::setPalette(p);
}

} // namespace tessaro
