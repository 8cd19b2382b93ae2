/*
 * Keeps the window's place between runs: a strict JSON reader and writer, two functions that
 * choose a position, and a keeper object that applies and records the state. restore() reads the
 * file, converts physical pixels to logical ones, shows the window and then turns on move
 * tracking. From there the event filter keeps m_pos and m_prev up to date and takes a snapshot
 * when the window closes. save() writes that snapshot, so it belongs after the close, while the
 * window still exists.
 */
#include "shell/window_state.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logWindowState, "tessaro.shell.window_state")

// How much of a window must lie on a screen for the user to reach its top bar.
constexpr int GRIP = 48;

// Tells a missing member from a bad one: missing gives the fallback, while a string, a null, a
// fraction or a number out of range gives nullopt. So 820 passes and 820.5 does not. The fallback
// is not checked against the range, which the callers for width and height make use of.
std::optional<qint64> integer(const QJsonObject &o, const char *key, qint64 lo, qint64 hi,
                              qint64 fallback) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) {
    return fallback;
  }
  // Read as a double so that a fraction shows up instead of being rounded away. A double holds
  // 32-bit integers exactly, so the comparisons with the limits are exact too.
  const double d = v.toDouble(std::nan(""));
  if (!v.isDouble() || d != std::floor(d) || d < static_cast<double>(lo) ||
      d > static_cast<double>(hi)) {
    return std::nullopt;
  }
  return static_cast<qint64>(d);
}

// Follows the same rule as integer(): missing gives the fallback, and a present value that is not
// a JSON boolean, such as 1, gives nullopt.
std::optional<bool> flag(const QJsonObject &o, const char *key, bool fallback) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) {
    return fallback;
  }
  if (!v.isBool()) {
    return std::nullopt;
  }
  return v.toBool();
}

// Leaves quoting and escaping to Qt by wrapping the string in a small object. For main the compact
// text {"k":"main"} has 12 bytes, and 6 bytes from position 5 are "main" with its quotes. The cut
// is made on the UTF-8 bytes, before decoding, because the size counts bytes.
QString jsonString(const QString &s) {
  const QByteArray quoted =
      QJsonDocument(QJsonObject{{QStringLiteral("k"), s}}).toJson(QJsonDocument::Compact);
  // {"k":"…"}: the quoted string is what follows the colon, without the closing brace.
  return QString::fromUtf8(quoted.mid(5, quoted.size() - 6));
}

} // namespace

QString windowStatePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral(".window-state.json"));
}

std::optional<WindowState> readWindowState(const QString &path, const QString &label) {
  QFile file(path);
  // The file is ours and tiny; anything large is not a state file.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) {
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    return std::nullopt;
  }
  // An absent label gives an undefined value, which is not an object either, so both cases end in
  // the same return.
  const QJsonValue entry = doc.object().value(label);
  if (!entry.isObject()) {
    return std::nullopt;
  }
  const QJsonObject o = entry.toObject();
  constexpr qint64 I32_MIN = std::numeric_limits<qint32>::min();
  constexpr qint64 I32_MAX = std::numeric_limits<qint32>::max();
  constexpr qint64 U32_MAX = std::numeric_limits<quint32>::max();
  // The -1 lies outside the accepted range and marks a missing size, which is refused below. A
  // missing position is acceptable and becomes 0.
  const auto width = integer(o, "width", 0, U32_MAX, -1);
  const auto height = integer(o, "height", 0, U32_MAX, -1);
  const auto x = integer(o, "x", I32_MIN, I32_MAX, 0);
  const auto y = integer(o, "y", I32_MIN, I32_MAX, 0);
  // A file without a previous position takes the present one. The 0 in value_or serves a malformed
  // x, and then the whole entry is refused anyway.
  const auto prevX = integer(o, "prev_x", I32_MIN, I32_MAX, x.value_or(0));
  const auto prevY = integer(o, "prev_y", I32_MIN, I32_MAX, y.value_or(0));
  const auto maximized = flag(o, "maximized", false);
  const auto visible = flag(o, "visible", true);
  const auto decorated = flag(o, "decorated", true);
  const auto fullscreen = flag(o, "fullscreen", false);
  // One bad member rejects the whole entry, so restore() never works with a half-read state. The
  // tests for !width and !height must come before the values are dereferenced.
  if (!width || !height || *width < 0 || *height < 0 || !x || !y || !prevX || !prevY ||
      !maximized || !visible || !decorated || !fullscreen) {
    return std::nullopt;
  }
  // The ranges checked above make these narrowing casts exact.
  return WindowState{static_cast<quint32>(*width),
                     static_cast<quint32>(*height),
                     static_cast<qint32>(*x),
                     static_cast<qint32>(*y),
                     static_cast<qint32>(*prevX),
                     static_cast<qint32>(*prevY),
                     *maximized,
                     *visible,
                     *decorated,
                     *fullscreen};
}

bool writeWindowState(const QString &path, const WindowState &s, const QString &label) {
  // Written by hand: a JSON object from Qt would sort the members by name.
  const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
  // Each arg() call fills the lowest-numbered marker left, and the last call fills %8 to %11
  // together. The calls must therefore follow the order of the markers, and a new member in the
  // middle means renumbering the ones after it.
  const QString text = QStringLiteral("{\n  %1: {\n"
                                      "    \"width\": %2,\n"
                                      "    \"height\": %3,\n"
                                      "    \"x\": %4,\n"
                                      "    \"y\": %5,\n"
                                      "    \"prev_x\": %6,\n"
                                      "    \"prev_y\": %7,\n"
                                      "    \"maximized\": %8,\n"
                                      "    \"visible\": %9,\n"
                                      "    \"decorated\": %10,\n"
                                      "    \"fullscreen\": %11\n"
                                      "  }\n}\n")
                           .arg(jsonString(label))
                           .arg(s.width)
                           .arg(s.height)
                           .arg(s.x)
                           .arg(s.y)
                           .arg(s.prev_x)
                           .arg(s.prev_y)
                           .arg(b(s.maximized), b(s.visible), b(s.decorated), b(s.fullscreen));
  // The folder may not exist at the first run, and QSaveFile does not create it. If this fails,
  // the open below fails and the caller gets false.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
  // leaves the earlier state as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  if (file.write(text.toUtf8()) < 0) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QPoint placeOnScreen(const QRect &frame, const QList<QRect> &screens, const QRect &primary) {
  // The top strip of the window carries its title bar and our top bar: it must be reachable.
  const QRect grip(frame.left(), frame.top(), frame.width(), std::min(GRIP, frame.height()));
  for (const QRect &screen : screens) {
    const QRect seen = screen.intersected(grip);
    // The strip must show at least 96 px of its width, or all of it in a narrower window, and half
    // its height, on one screen by itself. On a 1920 by 1080 screen at the origin, a frame of 1440
    // by 900 at (1800, 100) shows 120 px and stays. At (1850, 100) it shows 70 and, if that screen
    // is the primary one, goes to (240, 90).
    if (seen.width() >= std::min(GRIP * 2, frame.width()) && seen.height() >= grip.height() / 2) {
      return frame.topLeft();
    }
  }
  return centredOn(frame.size(), primary);
}

QPoint centredOn(const QSize &size, const QRect &screen) {
  // A window larger than the screen starts at the screen's own corner, which keeps its top bar in
  // view: 1440 px on a screen 1280 wide gives an offset of 0, not -80.
  return {screen.left() + std::max(0, (screen.width() - size.width()) / 2),
          screen.top() + std::max(0, (screen.height() - size.height()) / 2)};
}

// The window is also the parent, so the keeper is destroyed with it. The filter is in place from
// here on, but moves are ignored until restore() sets m_tracking.
WindowStateKeeper::WindowStateKeeper(QWidget &window, QString path)
    : QObject(&window), m_window(window), m_path(std::move(path)) {
  m_window.installEventFilter(this);
}

void WindowStateKeeper::restore() {
  m_window.setMinimumSize(WINDOW_MIN_SIZE);
  const std::optional<WindowState> saved = readWindowState(m_path);
  QScreen *primary = QGuiApplication::primaryScreen();
  if (!saved || !primary) {
    m_window.resize(WINDOW_SIZE);
    // Centred on the primary screen: not every desktop places new windows by itself.
    if (primary) {
      m_window.move(centredOn(WINDOW_SIZE, primary->availableGeometry()));
      m_pos = m_window.pos();
      m_prev = m_pos;
    }
    m_window.show();
    // Set last, so that moves caused by the placing above are not recorded as the user's.
    m_tracking = true;
    return;
  }
  QList<QRect> screens;
  QRect desktop;
  for (QScreen *s : QGuiApplication::screens()) {
    screens.append(s->availableGeometry());
    desktop = desktop.united(s->availableGeometry());
  }
  const double dpr = primary->devicePixelRatio();
  // The saved pixels are physical and Qt works in logical ones: at a ratio of 1.5, a saved width
  // of 2160 becomes 1440.
  const auto logical = [dpr](double v) { return static_cast<int>(std::lround(v / dpr)); };
  // A size far beyond all screens together comes from a damaged file: keep the window usable.
  const QSize size = QSize(logical(saved->width), logical(saved->height))
                         .expandedTo(WINDOW_MIN_SIZE)
                         .boundedTo(desktop.size().expandedTo(WINDOW_SIZE) * 2);
  const QRect frame(QPoint(logical(saved->x), logical(saved->y)), size);
  if (!saved->decorated) {
    // Done before the window is shown, because changing window flags hides a visible window.
    m_window.setWindowFlag(Qt::FramelessWindowHint, true);
  }
  m_window.resize(size);
  // The normal size and place are set before the window is maximised or made full screen, so
  // leaving that state has something to return to.
  m_window.move(placeOnScreen(frame, screens, primary->availableGeometry()));
  m_pos = m_window.pos();
  m_prev = QPoint(logical(saved->prev_x), logical(saved->prev_y));
  // A window saved as hidden would leave the user with no way in: it always opens visible.
  if (saved->fullscreen) {
    m_window.showFullScreen();
  } else if (saved->maximized) {
    m_window.showMaximized();
  } else {
    m_window.show();
  }
  m_tracking = true;
}

bool WindowStateKeeper::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &m_window && event->type() == QEvent::Close) {
    // Taken before the window handles the event, while it is still visible; a later close
    // overwrites it.
    m_atClose = current();
  }
  // Moves into the maximised or full-screen state are skipped, so m_pos keeps the normal place
  // that current() needs. After a move from (100, 100) to (300, 200), m_prev holds (100, 100).
  if (watched == &m_window && event->type() == QEvent::Move && m_tracking &&
      !(m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    if (m_window.pos() != m_pos) {
      m_prev = m_pos;
      m_pos = m_window.pos();
    }
  }
  return QObject::eventFilter(watched, event);
}

WindowState WindowStateKeeper::current() const {
  const double dpr = m_window.devicePixelRatioF();
  const auto physical = [dpr](int v) { return static_cast<qint32>(std::lround(v * dpr)); };
  const bool maximized = m_window.isMaximized();
  const bool fullscreen = m_window.isFullScreen();
  // Maximised or in full screen, the size and place to come back to are the normal ones.
  QRect normal = m_window.geometry();
  QPoint pos = m_window.pos();
  // The size comes from normalGeometry, but the place from m_pos: pos() counts the window frame
  // and normalGeometry does not, and restore() hands the saved place to move(), which counts it as
  // well.
  if ((maximized || fullscreen) && m_window.normalGeometry().isValid()) {
    normal = m_window.normalGeometry();
    pos = m_pos;
  }
  WindowState s;
  s.width = static_cast<quint32>(physical(normal.width()));
  s.height = static_cast<quint32>(physical(normal.height()));
  s.x = physical(pos.x());
  s.y = physical(pos.y());
  s.prev_x = physical(m_prev.x());
  s.prev_y = physical(m_prev.y());
  s.maximized = maximized;
  s.visible = m_window.isVisible();
  s.decorated = !(m_window.windowFlags() & Qt::FramelessWindowHint);
  s.fullscreen = fullscreen;
  return s;
}

void WindowStateKeeper::save() const {
  // value_or evaluates current() even when a snapshot exists; that costs a few reads and changes
  // nothing.
  if (!writeWindowState(m_path, m_atClose.value_or(current()))) {
    qCWarning(logWindowState) << "the window state could not be saved to" << m_path;
  }
}

} // namespace tessaro
