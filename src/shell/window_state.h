// The window's size, position and states kept between runs in ".window-state.json", one object
// keyed by the window's label.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace tessaro {

inline const QString WINDOW_LABEL = QStringLiteral("main");
inline constexpr QSize WINDOW_SIZE(1440, 900);
inline constexpr QSize WINDOW_MIN_SIZE(820, 560);

// Sizes and positions in physical pixels.
struct WindowState {
  quint32 width = 0;
  quint32 height = 0;
  qint32 x = 0;
  qint32 y = 0;
  qint32 prev_x = 0;
  qint32 prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  friend bool operator==(const WindowState &, const WindowState &) = default;
};

// ".window-state.json" in the application's configuration folder.
QString windowStatePath();

// The state saved under `label`; none when the file is missing, unreadable or malformed.
std::optional<WindowState> readWindowState(const QString &path,
                                           const QString &label = WINDOW_LABEL);
// Writes the state under `label`, indented, with the members in their fixed order.
bool writeWindowState(const QString &path, const WindowState &state,
                      const QString &label = WINDOW_LABEL);

// Where a window with frame `frame` opens: where it is when enough of it lies on one of `screens`
// to be grabbed, else centred on `primary`.
QPoint placeOnScreen(const QRect &frame, const QList<QRect> &screens, const QRect &primary);
// The top-left corner that centres `size` on `screen`, never left of or above it.
QPoint centredOn(const QSize &size, const QRect &screen);

// Applies the saved state when the window opens, follows its moves, and saves it at exit.
class WindowStateKeeper : public QObject {
  Q_OBJECT
public:
  WindowStateKeeper(QWidget &window, QString path);

  // Sizes, places and shows the window from the saved state, or at its first-start size.
  void restore();
  // The window's state now.
  WindowState current() const;
  // Writes the state the window had when it was closed, or its state now if it never was; a
  // failure is logged.
  void save() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget &m_window;
  QString m_path;
  QPoint m_pos;
  QPoint m_prev;
  bool m_tracking = false;
  // Taken as the window closes: by the time the application exits, the window is hidden.
  std::optional<WindowState> m_atClose;
};

} // namespace tessaro
