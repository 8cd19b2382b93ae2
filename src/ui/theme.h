// The colour tokens in their light and dark values, the current theme, its stored choice and the
// fixed colours that do not follow the theme. Widgets read the tokens while painting and repaint
// when the theme changes, so switching touches colours only.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QSettings;

namespace tessaro {

enum class Token {
  Canvas,
  Chrome,
  Chrome2,
  Brand,
  Line,
  Ink,
  Muted,
  Faint,
  Old,
  New,
  Move,
  Focus,
  Paper,
};

inline constexpr int TOKEN_COUNT = 13;

// The token's value in the light ("light") or the dark theme.
QColor tokenColor(Token token, bool dark);

inline const QString THEME_KEY = QStringLiteral("tessaro-theme");

inline constexpr int RADIUS_S = 6;
inline constexpr int RADIUS_M = 10;
inline constexpr int TOPBAR_HEIGHT = 56;

// Fixed colours.
inline constexpr QRgb BADGE_PDF = 0xFFB42318;
inline constexpr QRgb BADGE_DOCX = 0xFF2B579A;
inline constexpr QRgb BUTTON_TEXT = 0xFF1A2233;
// The dimming veil behind dialogs: rgb(18, 24, 38) at 38 %, over a 6 px blur.
inline const QColor VEIL_COLOR = QColor(18, 24, 38, 97);
inline constexpr int VEIL_BLUR = 6;

// `color` with its alpha scaled to `share` (0..1).
QColor alpha(QColor color, double share);
// `share` of `top` mixed into `base`, both opaque.
QColor mix(const QColor &base, const QColor &top, double share);

// The theme in force: a mark "dark", "light", another stored value (light values apply) or none.
class Theme : public QObject {
  Q_OBJECT
public:
  static Theme &instance();

  const QString &mark() const { return m_mark; }
  bool isDark() const { return m_mark == QLatin1String("dark"); }
  QColor color(Token token) const { return tokenColor(token, isDark()); }
  // Surfaces that are paper in the light theme and the second chrome colour in the dark one.
  QColor paperSurface() const { return color(isDark() ? Token::Chrome2 : Token::Paper); }
  // The window's theme colour, `--chrome` of the theme in force.
  QColor themeColor() const { return color(Token::Chrome); }

  // The stored choice when there is one, else dark when the system prefers it, else no mark.
  void start(QSettings &store, bool systemDark);
  // Dark after anything but dark, light after dark; the new mark is stored.
  void toggle(QSettings &store);
  // Sets the mark without storing it (snapshots, tests).
  void setMark(const QString &mark);

signals:
  void changed();

private:
  Theme() = default;
  QString m_mark;
};

inline Theme &theme() { return Theme::instance(); }
inline QColor tok(Token token) { return Theme::instance().color(token); }

// Whether the platform's own palette looks dark; read once at start, before ours replaces it.
bool systemPrefersDark();

// Makes Qt's own widgets and dialogs (file picker, scroll bars, menus) follow the theme.
void applyPalette();

} // namespace tessaro
