/*
 * Checks the sync toggle, the counter and zoom texts, and the rule for when the change panel
 * shows. Sync is held in ViewState, and the button follows it whether setSync or a click changes
 * it. The panel has two marks, one for windows wider than 1180 px and one for the rest, and
 * setPanel writes only the mark for the width it is given. PanelSwitch applies this to a live
 * window and keeps its button in step.
 */
#include "nav/toolbar.h"

#include "nav/panel_toggle.h"
#include "nav/view_state.h"
#include "ui/buttons.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(SetSync, EachSwitchTellsTheUserAndTheButtonFollows) {
  ViewState state;
  QStringList toasts;
  const auto toast = [&toasts](const QString &m) { toasts << m; };
  QWidget host;
  IconButton *button = makeSyncButton(state, toast, &host);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Scorrimento sincronizzato"));
  EXPECT_TRUE(button->isChecked());
  // Sync starts on, so these two flips turn it off and on again without touching the button.
  setSync(state, !state.sync(), toast);
  setSync(state, !state.sync(), toast);
  EXPECT_EQ(toasts, (QStringList{QStringLiteral("Scorrimento indipendente"),
                                 QStringLiteral("Scorrimento sincronizzato attivo")}));
  EXPECT_TRUE(button->isChecked());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(state.sync());
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(toasts.last(), QStringLiteral("Scorrimento indipendente"));
}

TEST(CounterAndZoom, Texts) {
  // The index counts from 0 and the text from 1, so 2 reads as "3".
  EXPECT_EQ(counterText(2, 12).number, QStringLiteral("3"));
  EXPECT_EQ(counterText(2, 12).total, QStringLiteral("di 12"));
  // An index of -1 means no current change: a dash while there are changes, nothing when the total
  // is 0.
  EXPECT_EQ(counterText(-1, 12).number, QStringLiteral("–"));
  EXPECT_EQ(counterText(-1, 0).number, QString());
  EXPECT_EQ(counterText(-1, 0).total, QStringLiteral("nessuna"));
  EXPECT_EQ(zoomText(1.05), QStringLiteral("105%"));
  EXPECT_EQ(zoomText(1), QStringLiteral("100%"));
}

TEST(PanelMarks, TheTwoMarksAreIndependentAcrossTheBreakpoint) {
  PanelMarks marks;
  EXPECT_TRUE(panelVisible(marks, 1181));
  EXPECT_FALSE(panelVisible(marks, 1180)); // narrow: hidden until asked for
  EXPECT_EQ(panelColumn(marks, 1400), 360);
  // Clears the wide mark only; the narrow one is still at its default, hidden.
  setPanel(marks, false, 1400);
  EXPECT_FALSE(panelVisible(marks, 1000));
  setPanel(marks, true, 1000);
  EXPECT_EQ(panelColumn(marks, 1000), 320);
  EXPECT_FALSE(panelVisible(marks, 1400)); // the wide layout still has it hidden
}

TEST(PanelSwitch, TheButtonIsPressedExactlyWhileThePanelShows) {
  QWidget window;
  window.resize(1400, 800);
  window.show(); // a hidden window gets its resize events only when shown
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  IconButton button(Icon::Panel, QStringLiteral("Elenco delle modifiche"));
  PanelSwitch panel(&window, &button);
  EXPECT_TRUE(button.isChecked());
  QTest::mouseClick(&button, Qt::LeftButton); // hide it
  EXPECT_FALSE(panel.visible());
  EXPECT_FALSE(button.isChecked());
  // Crossing the breakpoint switches to the narrow mark, which no click has set yet.
  window.resize(1000, 800);
  EXPECT_FALSE(panel.visible());
  EXPECT_FALSE(button.isChecked());
  QTest::mouseClick(&button, Qt::LeftButton); // show it in the narrow layout
  EXPECT_TRUE(panel.visible());
  EXPECT_EQ(panel.column(), 320);
  EXPECT_TRUE(button.isChecked());
  // The click at 1000 px set the narrow mark only, so the wide layout is still hidden by the first
  // click.
  window.resize(1400, 800);
  EXPECT_FALSE(panel.visible());
  EXPECT_FALSE(button.isChecked());
  EXPECT_EQ(panel.column(), 0);

  // At start in a narrow window the button is not pressed.
  QWidget narrow;
  // Never shown, so no resize event helps: the constructor itself must take the state from the
  // width.
  narrow.resize(1100, 700);
  IconButton other(Icon::Panel, QString());
  PanelSwitch start(&narrow, &other);
  EXPECT_FALSE(other.isChecked());
}

} // namespace
} // namespace tessaro
