/*
 * Covers the three layers shown over a window: a question dialog, a passing toast and a busy veil.
 * The dialog reports through the callback given with each question, so the tests collect answers
 * and compare the whole list, which also reveals missing or doubled ones. The toast is followed
 * through its remaining time while the event loop runs. The veil is judged by which widget lies
 * under the pointer and by whether a button receives clicks.
 */
#include "ui/ask_dialog.h"
#include "ui/busy_veil.h"
#include "ui/buttons.h"
#include "ui/toast.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class OverlayTest : public ::testing::Test {
protected:
  // The window must be on screen because its children count as visible only when it is, and it is
  // made active for the checks on focus and keys.
  OverlayTest() {
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  QWidget window;
};

TEST_F(OverlayTest, TheDialogAnswersFromItsButtonsAndEscapeDeclines) {
  AskDialog dialog(&window);
  std::vector<bool> answers;
  const auto record = [&](bool a) { answers.push_back(a); };

  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Go"), QStringLiteral("No"),
             std::nullopt, record);
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(dialog.focusWidget(), dialog.confirmButton());
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isShowing());

  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Go"), QStringLiteral("No"),
             std::nullopt, record);
  QTest::mouseClick(dialog.declineButton(), Qt::LeftButton);

  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Go"), QStringLiteral("No"),
             std::nullopt, record);
  // The key goes to the focused button, not to the dialog, so this also shows that Escape works
  // from within a child.
  QTest::keyClick(dialog.confirmButton(), Qt::Key_Escape);
  EXPECT_FALSE(dialog.isShowing());
  QTest::keyClick(&dialog, Qt::Key_Escape); // closed: no second answer
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
}

TEST_F(OverlayTest, TheDecliningButtonSitsLeftOfThePrimaryOne) {
  AskDialog dialog(&window);
  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("Confronta comunque"),
             QStringLiteral("Cambia file"), 12, [](bool) {});
  EXPECT_LT(dialog.declineButton()->geometry().right(), dialog.confirmButton()->x());
  EXPECT_TRUE(dialog.card().contains(dialog.confirmButton()->geometry()));
  EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Confronta comunque"));
}

TEST_F(OverlayTest, TheMeterDrawsAtLeastTwoPercentAndHidesWithoutAValue) {
  AskDialog dialog(&window);
  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"), 0,
             [](bool) {});
  // The value is a percentage and the fill a fraction: 0 is raised to 0.02, while 40 gives 0.40
  // unchanged. Without a value there is no fill at all.
  EXPECT_DOUBLE_EQ(*dialog.meterFill(), 0.02);
  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"), 40,
             [](bool) {});
  EXPECT_DOUBLE_EQ(*dialog.meterFill(), 0.40);
  dialog.ask(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"),
             std::nullopt, [](bool) {});
  EXPECT_FALSE(dialog.meterFill());
}

TEST_F(OverlayTest, ANewQuestionReplacesAnOpenOneWithoutAnsweringIt) {
  AskDialog dialog(&window);
  // Each callback notes its question's number, so a list of just 2 proves that the replaced
  // question was dropped without an answer.
  std::vector<int> answered;
  dialog.ask(QStringLiteral("1"), QString(), QStringLiteral("a"), QStringLiteral("b"), std::nullopt,
             [&](bool) { answered.push_back(1); });
  dialog.ask(QStringLiteral("2"), QString(), QStringLiteral("a"), QStringLiteral("b"), std::nullopt,
             [&](bool) { answered.push_back(2); });
  QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
  EXPECT_EQ(answered, std::vector<int>{2});
}

TEST_F(OverlayTest, TheToastIsReplacedAtOnceAndHidesAfterItsTime) {
  Toast standard(&window);
  standard.toast(QStringLiteral("x"));
  // Coarse timers run up to 5 % early or late.
  EXPECT_NEAR(standard.msLeft(), TOAST_MS, TOAST_MS / 20 + 50);

  constexpr int shownMs = 1000;
  Toast toast(&window, shownMs);
  toast.toast(QStringLiteral("first"));
  // Waits until fewer than 500 of the 1000 ms are left. A second toast that inherited the running
  // timer would then stay below 500 and fail the check that follows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return toast.msLeft() < shownMs / 2; }, 5 * shownMs));
  toast.toast(QStringLiteral("second"));
  EXPECT_EQ(toast.message(), QStringLiteral("second"));
  EXPECT_GT(toast.msLeft(), shownMs / 2) << "the second toast keeps its full time";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, 5 * shownMs));
}

TEST_F(OverlayTest, TheToastSitsCentredAboveTheBottomEdgeWithinItsWidth) {
  Toast toast(&window);
  // 200 letters without a space cannot be wrapped between words, which puts the width limit to the
  // test.
  toast.toast(QString(200, QLatin1Char('w')) + QStringLiteral(" end"));
  // The widget is 24 pixels larger than the visible bubble on each side, so that border comes off
  // before measuring.
  const QRect bubble = toast.geometry().adjusted(24, 24, -24, -24);
  EXPECT_LE(bubble.width(), 560);
  // QRect::bottom() is the last row inside, hence the extra 1: in a window 700 high the bubble
  // ends at row 673, with 26 rows free below.
  EXPECT_EQ(window.height() - 1 - bubble.bottom(), 26);
  EXPECT_NEAR(bubble.center().x(), window.width() / 2, 1);
}

TEST_F(OverlayTest, TheBusyVeilTakesThePointerAndKeepsItsText) {
  IconButton below(Icon::Plus, QStringLiteral("x"), &window);
  below.move(100, 100);
  below.show();
  int clicks = 0;
  QObject::connect(&below, &QAbstractButton::clicked, [&] { ++clicks; });
  BusyVeil veil(&window);
  veil.busy(true, QStringLiteral("Leggo i documenti…"));
  EXPECT_EQ(veil.geometry(), window.rect());
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(116, 116));
  // The point lies 16 pixels inside the button's corner, so without the veil the button would be
  // found here.
  EXPECT_EQ(QApplication::widgetAt(window.mapToGlobal(QPoint(116, 116))), &veil);
  EXPECT_EQ(clicks, 0);
  // Calling busy again without a text must keep the earlier one.
  veil.busy(true);
  EXPECT_EQ(veil.text(), QStringLiteral("Leggo i documenti…"));
  veil.busy(false);
  EXPECT_FALSE(veil.isVisible());
  QTest::mouseClick(&below, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace tessaro
