#include "shell/top_bar.h"

#include "ui/buttons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A window with the top bar at its top, as the main window has it.
class TopBarTest : public ::testing::Test {
protected:
  TopBarTest() {
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addStretch(1);
    window.resize(1000, 700);
    window.move(50, 40);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // A press at `from` on `target`, the pointer moved by `by` in four steps with the button held,
  // and released. Positions are global first: the target may move with the window.
  static void dragOn(QWidget *target, QPoint from, QPoint by) {
    const QPoint start = target->mapToGlobal(from);
    const auto send = [target](QEvent::Type type, QPoint global, Qt::MouseButton button,
                               Qt::MouseButtons held) {
      QMouseEvent e(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
      QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
      send(QEvent::MouseMove, start + by * step / 4, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
  }

  QWidget window;
  TopBar *bar = new TopBar(&window);
};

TEST_F(TopBarTest, DraggingAnEmptyPartMovesTheWindowAndAButtonDoesNot) {
  // The offscreen platform cannot move windows itself: the bar moves the window by hand.
  const QPoint start = window.pos();
  dragOn(bar, QPoint(500, 28), QPoint(60, 45));
  EXPECT_EQ(window.pos(), start + QPoint(60, 45));

  const QPoint before = window.pos();
  dragOn(bar->themeButton(), QPoint(16, 16), QPoint(60, 45));
  EXPECT_EQ(window.pos(), before);
}

TEST_F(TopBarTest, AShortWobbleIsAClickNotAMove) {
  const QPoint start = window.pos();
  dragOn(bar, QPoint(500, 28), QPoint(2, 1));
  EXPECT_EQ(window.pos(), start);
}

TEST_F(TopBarTest, ADoubleClickOnAnEmptyPartMaximisesAndRestores) {
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(500, 28));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(500, 28));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
  QTest::mouseDClick(bar->themeButton(), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());
}

} // namespace
} // namespace tessaro
