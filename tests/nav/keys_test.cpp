/*
 * Turns key presses into navigation actions and checks each stage on its own: the table from key,
 * modifiers and context to an action, then the arithmetic of stepping through a list, then the
 * object that listens on a window. The last part joins them in a fixture, where the next and
 * previous signals run stepChange over five changes and store the result in a ViewState. A key
 * sent to a child widget therefore shows up as a new current index, which starts at -1 for none.
 */
#include "nav/keys.h"

#include "nav/toolbar.h"
#include "nav/view_state.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(KeyAction, TheTableOfKeys) {
  // In order the flags tell that a text field has the focus, that the question is shown and that
  // the workspace is shown. Each of the last three rows flips one of them, and that is enough to
  // turn "j" into no action.
  const KeyContext ws{false, false, true};
  struct Case {
    QString text;
    Qt::KeyboardModifiers mods;
    KeyContext context;
    KeyAction action;
  } cases[] = {
      {QStringLiteral("j"), {}, ws, KeyAction::Next},
      {QStringLiteral("N"), Qt::ShiftModifier, ws, KeyAction::Next}, // compared in lower case
      {QStringLiteral("k"), {}, ws, KeyAction::Previous},
      {QStringLiteral("p"), {}, ws, KeyAction::Previous},
      {QStringLiteral("s"), {}, ws, KeyAction::ToggleSync},
      {QStringLiteral("+"), Qt::ShiftModifier, ws, KeyAction::ZoomIn},
      {QStringLiteral("="), {}, ws, KeyAction::ZoomIn},
      {QStringLiteral("-"), {}, ws, KeyAction::ZoomOut},
      {QStringLiteral("x"), {}, ws, KeyAction::None},
      {QStringLiteral("j"), Qt::ControlModifier, ws, KeyAction::None},
      {QStringLiteral("j"), Qt::AltModifier, ws, KeyAction::None},
      {QStringLiteral("j"), Qt::MetaModifier, ws, KeyAction::None},
      {QStringLiteral("j"), {}, {true, false, true}, KeyAction::None},   // typing in a field
      {QStringLiteral("j"), {}, {false, true, true}, KeyAction::None},   // the question is shown
      {QStringLiteral("j"), {}, {false, false, false}, KeyAction::None}, // the landing screen
  };
  for (const Case &c : cases) {
    EXPECT_EQ(keyAction(c.text, c.mods, c.context), c.action) << c.text.toStdString();
  }
}

TEST(StepChange, WrapsAroundAndStartsFromTheLast) {
  EXPECT_EQ(stepChange(4, 5, 1), 0); // J on the last goes to the first
  EXPECT_EQ(stepChange(0, 5, -1), 4);
  // Plain wrapping would give (-1 - 1 + 5) % 5 = 3, so going back from none needs a case of its
  // own to reach 4.
  EXPECT_EQ(stepChange(-1, 5, -1), 4); // K with none current goes to the last
  EXPECT_EQ(stepChange(-1, 5, 1), 0);
  EXPECT_EQ(stepChange(2, 5, 1), 3);
  // With no changes the answer stays at none; a remainder by the count would divide by zero here.
  EXPECT_EQ(stepChange(-1, 0, 1), -1);
}

// A window with a button and a text field; the keys step a list of five changes.
class WorkspaceKeysTest : public ::testing::Test {
protected:
  WorkspaceKeysTest() {
    auto *column = new QVBoxLayout(&window);
    column->addWidget(button);
    column->addWidget(field);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QObject::connect(&keys, &WorkspaceKeys::next,
                     [this] { state.setCurrent(stepChange(state.current(), 5, 1)); });
    QObject::connect(&keys, &WorkspaceKeys::previous,
                     [this] { state.setCurrent(stepChange(state.current(), 5, -1)); });
  }
  // Declared first and so destroyed last, after keys, which is given a pointer to it. The layout
  // makes the window the parent of button and field, so it deletes them.
  QWidget window;
  QPushButton *button = new QPushButton(QStringLiteral("b"));
  QLineEdit *field = new QLineEdit;
  bool workspace = true;
  ViewState state;
  // The flag is read through a callback, so a test can switch between workspace and landing screen
  // after construction.
  WorkspaceKeys keys{&window, [this] { return workspace; }, [] { return false; }};
};

TEST_F(WorkspaceKeysTest, JAndKStepAndWrapWhateverHasTheFocus) {
  button->setFocus();
  QTest::keyClick(button, Qt::Key_K);
  EXPECT_EQ(state.current(), 4);
  QTest::keyClick(button, Qt::Key_J);
  EXPECT_EQ(state.current(), 0);
  QTest::keyClick(&window, Qt::Key_N);
  EXPECT_EQ(state.current(), 1);
}

TEST_F(WorkspaceKeysTest, KeysInATextFieldWithControlOrOnTheLandingAreLeftAlone) {
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  QTest::keyClick(field, Qt::Key_J);
  EXPECT_EQ(state.current(), -1);
  EXPECT_EQ(field->text(), QStringLiteral("j")); // the field got its letter

  button->setFocus();
  QSignalSpy sync(&keys, &WorkspaceKeys::toggleSync);
  QTest::keyClick(button, Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(state.current(), -1);
  // The same key is pressed with the flag off and then on: the signal that comes the second time
  // proves that the earlier silence was due to the flag.
  workspace = false;
  QTest::keyClick(button, Qt::Key_S);
  EXPECT_EQ(sync.count(), 0);
  workspace = true;
  QTest::keyClick(button, Qt::Key_S);
  EXPECT_EQ(sync.count(), 1);
}

} // namespace
} // namespace tessaro
