/*
 * Exercises saving and restoring a window's size, place and state through a JSON file in a
 * temporary directory. Some tests call the reading, writing and placing functions directly on
 * plain values. Others drive a WindowStateKeeper over a real QWidget in a fixed order: restore
 * first, then change the widget, then save, then read the file back or open a second widget from
 * the same path. Those need a running application with a primary screen, because the geometry
 * comes from live widgets.
 */
#include "shell/window_state.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class WindowStateTest : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QStringLiteral(".window-state.json")); }
  // WriteOnly truncates, so a loop can call this for one case after another. The QFile closes when
  // it goes out of scope, which flushes the text before a reader opens the path.
  void writeText(const QByteArray &text) const {
    QFile f(path());
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }
  // Each test gets a new fixture and so an empty directory, which is removed with its contents
  // afterwards: no state file passes from one test to the next.
  QTemporaryDir dir;
};

TEST_F(WindowStateTest, RoundTripsWithTheMembersInTheirOrder) {
  // The six numbers all differ, so two members swapped on the way out or in would break the
  // equality; the negative x also checks that places are signed.
  const WindowState s{1500, 950, -20, 40, 10, 12, true, true, false, false};
  ASSERT_TRUE(writeWindowState(path(), s));
  EXPECT_EQ(readWindowState(path()), s);
  QFile f(path());
  f.open(QIODevice::ReadOnly);
  const QString text = QString::fromUtf8(f.readAll());
  const QStringList order = {"\"main\"",    "\"width\"",     "\"height\"",    "\"x\"",
                             "\"y\"",       "\"prev_x\"",    "\"prev_y\"",    "\"maximized\"",
                             "\"visible\"", "\"decorated\"", "\"fullscreen\""};
  // Each search starts one past the previous hit, so a key that is missing or comes too early
  // gives -1 and fails the comparison. The quotes are part of the key, which keeps "x" from
  // matching inside "prev_x".
  qsizetype at = -1;
  for (const QString &key : order) {
    const qsizetype next = text.indexOf(key, at + 1);
    EXPECT_GT(next, at) << key.toStdString();
    at = next;
  }
  EXPECT_TRUE(text.contains(QStringLiteral("\n    \"width\": 1500,\n")));
}

TEST_F(WindowStateTest, ABadFileCountsAsNoSavedState) {
  // One flawed member discards the whole state: in the last case the good height does not survive
  // the missing width. The x of 1e12 is a valid JSON number but far outside 32 bits.
  const char *cases[] = {
      "not json",
      "[]",
      R"({"other": {"width": 800, "height": 600}})",
      R"({"main": {"width": -5, "height": 600}})",
      R"({"main": {"width": 800.5, "height": 600}})",
      R"({"main": {"width": 800, "height": 600, "x": 1e12}})",
      R"({"main": {"width": 800, "height": 600, "maximized": "yes"}})",
      R"({"main": {"height": 600}})",
  };
  for (const char *text : cases) {
    writeText(text);
    EXPECT_FALSE(readWindowState(path())) << text;
  }
  EXPECT_FALSE(readWindowState(dir.filePath(QStringLiteral("missing.json"))));
}

TEST(PlaceOnScreen, KeepsAReachablePlaceAndBringsBackALostOne) {
  const QRect primary(0, 0, 1920, 1080);
  const QRect second(1920, 0, 1280, 1024);
  const QList<QRect> screens{primary, second};
  EXPECT_EQ(placeOnScreen(QRect(100, 80, 1440, 900), screens, primary), QPoint(100, 80));
  // Columns 2000 to 2999 lie inside the second screen, which starts at 1920, so a place wholly off
  // the primary is kept.
  EXPECT_EQ(placeOnScreen(QRect(2000, 50, 1000, 700), screens, primary), QPoint(2000, 50));
  // On a monitor that is gone, or with the top bar above every screen: centred on the primary.
  EXPECT_EQ(placeOnScreen(QRect(4000, 100, 1440, 900), screens, primary), QPoint(240, 90));
  // Rows 0 to 299 of the primary are still covered, but the top edge is at -600, so the place
  // counts as lost. The centre is ((1920 - 1440) / 2, (1080 - 900) / 2) = (240, 90).
  EXPECT_EQ(placeOnScreen(QRect(100, -600, 1440, 900), screens, primary), QPoint(240, 90));
  // Only 20 columns, 1900 to 1919, would show on the one screen left, which is too little to keep
  // the place.
  EXPECT_EQ(placeOnScreen(QRect(1900, 100, 1440, 900), {primary}, primary), QPoint(240, 90));
  // A screen smaller than the window: its top-left corner, so the top bar stays reachable.
  EXPECT_EQ(centredOn(QSize(1440, 900), QRect(100, 0, 1280, 800)), QPoint(100, 0));
}

TEST_F(WindowStateTest, TheKeeperRestoresWhatItSaved) {
  QWidget first;
  WindowStateKeeper keeper(first, path());
  keeper.restore();
  EXPECT_EQ(first.size(), WINDOW_SIZE);
  EXPECT_EQ(first.minimumSize(), WINDOW_MIN_SIZE);
  EXPECT_EQ(first.pos(),
            centredOn(WINDOW_SIZE, QGuiApplication::primaryScreen()->availableGeometry()));
  first.resize(1000, 640);
  first.move(60, 70);
  keeper.save();
  const WindowState saved = *readWindowState(path());
  EXPECT_EQ(saved.width, 1000u);
  EXPECT_EQ(saved.height, 640u);

  QWidget second;
  WindowStateKeeper again(second, path());
  again.restore();
  EXPECT_EQ(second.size(), QSize(1000, 640));
  EXPECT_EQ(again.current(), saved);
}

TEST_F(WindowStateTest, ClosingTheWindowKeepsTheStateItHadOnScreen) {
  QWidget w;
  WindowStateKeeper keeper(w, path());
  keeper.restore();
  w.resize(900, 600);
  w.close(); // the application saves after its last window has closed
  // This size comes after the close, so the save must still report 900 and not 1200.
  w.resize(1200, 800);
  keeper.save();
  const WindowState saved = *readWindowState(path());
  EXPECT_TRUE(saved.visible);
  EXPECT_EQ(saved.width, 900u);
}

// Maximised or in full screen, the window is saved with its normal size and place, and comes back
// in that state with the normal size and place to return to.
TEST_F(WindowStateTest, AMaximisedOrFullScreenWindowKeepsItsNormalGeometry) {
  const struct {
    const char *what;
    void (QWidget::*enter)();
    bool (QWidget::*isIn)() const;
  } cases[] = {
      {"maximised", &QWidget::showMaximized, &QWidget::isMaximized},
      {"full screen", &QWidget::showFullScreen, &QWidget::isFullScreen},
  };
  for (const auto &c : cases) {
    // Without this the second case would restore the state saved by the first instead of starting
    // from the defaults.
    QFile::remove(path());
    const QRect normal(QPoint(60, 70), QSize(1000, 640));
    {
      QWidget w;
      WindowStateKeeper keeper(w, path());
      keeper.restore();
      w.resize(normal.size());
      w.move(normal.topLeft());
      // Move events can arrive late, so the keeper must have seen the normal place before the
      // window changes state.
      ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.current().x == normal.x(); })) << c.what;
      (w.*c.enter)();
      ASSERT_TRUE(QTest::qWaitFor([&] { return (w.*c.isIn)(); })) << c.what;
      // The state flag can change before the new size arrives; waiting for both makes sure the
      // save happens while the widget's own size is no longer the normal one.
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() != normal.size(); })) << c.what;
      keeper.save();
    }
    const WindowState saved = *readWindowState(path());
    EXPECT_EQ(saved.width, 1000u) << c.what;
    EXPECT_EQ(saved.height, 640u) << c.what;
    EXPECT_EQ(saved.x, 60) << c.what;
    EXPECT_EQ(saved.y, 70) << c.what;
    EXPECT_EQ(saved.maximized, c.enter == &QWidget::showMaximized) << c.what;
    EXPECT_EQ(saved.fullscreen, c.enter == &QWidget::showFullScreen) << c.what;

    QWidget again;
    WindowStateKeeper keeper(again, path());
    keeper.restore();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (again.*c.isIn)(); })) << c.what;
    again.showNormal();
    // positions are the frame's, as `move` takes them
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(again.pos(), again.size()) == normal; }))
        << c.what << ": back at " << again.x() << "," << again.y() << " " << again.width() << "x"
        << again.height();
  }
}

TEST_F(WindowStateTest, AFailedSaveIsLogged) {
  // Static because a lambda converts to a plain handler pointer only if it captures nothing;
  // cleared in case the test runs more than once in a process.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        messages << m;
      });
  // A regular file at path() cannot act as a folder, so opening anything below it fails.
  writeText("a file where the folder should be");
  const QString impossible = path() + QStringLiteral("/.window-state.json");
  QWidget w;
  WindowStateKeeper keeper(w, impossible);
  keeper.restore();
  keeper.save();
  // Put back before the checks, since a failing ASSERT returns at once and would leave the test's
  // handler installed.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(QFile::exists(impossible));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(impossible)) << messages[0].toStdString();
}

TEST_F(WindowStateTest, ASavedSizeBelowTheMinimumOpensAtTheMinimum) {
  writeWindowState(path(), WindowState{300, 200, 0, 0, 0, 0, false, true, true, false});
  QWidget w;
  WindowStateKeeper keeper(w, path());
  keeper.restore();
  EXPECT_EQ(w.size(), WINDOW_MIN_SIZE);
}

TEST_F(WindowStateTest, AHugeSavedSizeIsBoundedByTheScreens) {
  // 4000000000 fits an unsigned 32-bit number but would turn negative as a signed one, so the size
  // has to be bounded before it becomes a widget's int size.
  writeWindowState(path(),
                   WindowState{4000000000u, 4000000000u, 0, 0, 0, 0, false, true, true, false});
  QWidget w;
  WindowStateKeeper keeper(w, path());
  keeper.restore();
  EXPECT_LE(w.width(), 20000);
  EXPECT_LE(w.height(), 20000);
}

} // namespace
} // namespace tessaro
