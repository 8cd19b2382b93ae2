/*
 * Tests the top bar with synthetic mouse and key events, first in a bare window and then inside
 * the real main window. In the bare window the tests set its state directly or through a ViewState
 * and a ChangePanel, and read back the names, texts and signals that result. The last test sends
 * two short texts through the whole window, with a reader that takes a file's bytes as its text,
 * so the expected changes can be counted by hand. Tests that use the counter's arrows or the
 * download menu show the workspace items first.
 */
#include "shell/top_bar.h"

#include "core/compare.h"
#include "core/tokenizer.h"
#include "nav/change_panel.h"
#include "nav/meter.h"
#include "nav/view_state.h"
#include "nav/workspace_chrome.h"
#include "shell/main_window.h"
#include "shell/workspace.h"
#include "ui/buttons.h"
#include "ui/download_menu.h"
#include "ui/file_intake.h"
#include "support/files_and_drags.h"
#include "ui/toast.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    // Takes up the spare height, so the bar stays at the top instead of being centred or
    // stretched.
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
    // For a drag by (60, 45) the first step is at (15, 11), rounded, and the fourth at exactly
    // (60, 45), so rounding does not affect where the drag ends.
    for (int step = 1; step <= 4; ++step) {
      // As in real Qt events, a move names no button of its own and lists the left one as held.
      // The release does the opposite.
      send(QEvent::MouseMove, start + by * step / 4, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
  }

  // Declared before `bar`, which takes the window as its parent. The window owns the bar and
  // deletes it.
  QWidget window;
  TopBar *bar = new TopBar(&window);
};

TEST_F(TopBarTest, DraggingAnEmptyPartMovesTheWindowAndAButtonDoesNot) {
  // The offscreen platform cannot move windows itself: the bar moves the window by hand.
  const QPoint start = window.pos();
  dragOn(bar, QPoint(500, 28), QPoint(60, 45));
  EXPECT_EQ(window.pos(), start + QPoint(60, 45));

  const QPoint before = window.pos();
  // The same drag, begun on a button: the press belongs to the button, so the window has to stay
  // where it is.
  dragOn(bar->themeButton(), QPoint(16, 16), QPoint(60, 45));
  EXPECT_EQ(window.pos(), before);
}

TEST_F(TopBarTest, AShortWobbleIsAClickNotAMove) {
  const QPoint start = window.pos();
  // Three pixels in all, which must stay below the distance at which the bar starts to move the
  // window.
  dragOn(bar, QPoint(500, 28), QPoint(2, 1));
  EXPECT_EQ(window.pos(), start);
}

TEST_F(TopBarTest, ADoubleClickOnAnEmptyPartMaximisesAndRestores) {
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(500, 28));
  // The window state may change only after further events, so both directions are waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(500, 28));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
  QTest::mouseDClick(bar->themeButton(), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());
}

TEST_F(TopBarTest, EveryControlHasItsTooltipAndItalianName) {
  // `name` is what assistive tools read and `tip` what the pointer shows; the two differ where the
  // tip adds a key. The name of the zoom value includes the percentage, so the expected 100% holds
  // only for a bar whose zoom has not been set.
  struct Case {
    QWidget *control;
    QString name, tip;
  } cases[] = {
      {bar->homeButton(), QStringLiteral("Tessaro"), QStringLiteral("Nuovo confronto")},
      {bar->previousButton(), QStringLiteral("Modifica precedente"),
       QStringLiteral("Modifica precedente (K)")},
      {bar->nextButton(), QStringLiteral("Modifica successiva"),
       QStringLiteral("Modifica successiva (J)")},
      {bar->zoomOutButton(), QStringLiteral("Riduci"), QStringLiteral("Riduci")},
      {bar->zoomValueButton(), QStringLiteral("Adatta alla larghezza, 100%"),
       QStringLiteral("Adatta alla larghezza")},
      {bar->zoomInButton(), QStringLiteral("Ingrandisci"), QStringLiteral("Ingrandisci")},
      {bar->panelButton(), QStringLiteral("Elenco delle modifiche"),
       QStringLiteral("Elenco delle modifiche")},
      {bar->downloadButton(), QStringLiteral("Scarica"), QStringLiteral("Scarica")},
      {bar->themeButton(), QStringLiteral("Cambia tema"), QStringLiteral("Tema chiaro o scuro")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.control->accessibleName(), c.name) << c.control->objectName().toStdString();
    EXPECT_EQ(c.control->toolTip(), c.tip) << c.control->objectName().toStdString();
    EXPECT_EQ(c.control->focusPolicy(), Qt::StrongFocus) << c.control->objectName().toStdString();
  }
}

TEST_F(TopBarTest, TheWorkspaceItemsShowWithTheWorkspaceOnly) {
  // Hiding covers the controls of a comparison, while the theme button stays in both states.
  bar->setWorkspaceItemsShown(false);
  EXPECT_FALSE(bar->previousButton()->isVisible());
  EXPECT_FALSE(bar->meter()->isVisible());
  EXPECT_FALSE(bar->downloadButton()->isVisible());
  EXPECT_TRUE(bar->themeButton()->isVisible());
  bar->setWorkspaceItemsShown(true);
  EXPECT_TRUE(bar->nextButton()->isVisible());
  EXPECT_TRUE(bar->zoomInButton()->isVisible());
}

TEST_F(TopBarTest, TheCounterReadsNoneAndTheArrowsAreOffWithoutChanges) {
  bar->setWorkspaceItemsShown(true);
  // The first number is a zero-based position, with -1 for none, and the second is the count. That
  // is why setCounter(2, 12) below reads "3 di 12".
  bar->setCounter(-1, 0);
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("nessuna"));
  EXPECT_FALSE(bar->previousButton()->isEnabled());
  EXPECT_FALSE(bar->nextButton()->isEnabled());
  bar->setCounter(2, 12);
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("3 di 12"));
  EXPECT_TRUE(bar->nextButton()->isEnabled());
  bar->setZoom(1.05);
  EXPECT_EQ(bar->zoomValueButton()->text(), QStringLiteral("105%"));
  // The meter's label is left out in windows up to 1180 px.
  EXPECT_FALSE(bar->meter()->labelShown());
  // The fixture's window is 1000 px wide, below the limit, and 1300 is above it. The label returns
  // once the resize has been handled.
  window.resize(1300, 700);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->meter()->labelShown(); }));
}

TEST_F(TopBarTest, TheCounterFollowsTheCurrentChangeAndTheListedChanges) {
  // The texts differ in three places: "due" becomes "DUE", "nuovo" is added and "dodici" is
  // missing.
  DocumentModel a, b;
  a.text = QStringLiteral("uno due tre quattro cinque sei sette otto nove dieci undici dodici");
  b.text = QStringLiteral("uno DUE tre quattro cinque sei sette nuovo otto nove dieci undici");
  a.tk = tokenize(a.text);
  b.tk = tokenize(b.text);
  ViewState state;
  ChangePanel panel(state);
  // Called before the panel has any content, so the counter can learn of the three changes only
  // from the panel's later update.
  bar->follow(state, panel);
  panel.renderPanel(compare(a, b), a, b);
  // The list is there but no change is current yet, so a dash takes the place of the number.
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("– di 3"));
  state.setCurrent(1);
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("2 di 3"));
  state.setZoom(0.75);
  EXPECT_EQ(bar->zoomValueButton()->text(), QStringLiteral("75%"));
}

TEST_F(TopBarTest, TheDownloadMenuOpensOnItsFirstItemAndMovesWithTheArrows) {
  bar->setWorkspaceItemsShown(true);
  QSignalSpy chosen(bar, &TopBar::downloadRequested);
  QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
  DownloadMenu *menu = bar->downloadMenu();
  ASSERT_TRUE(menu->isOpen());
  const auto items = menu->items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0]->hasFocus());
  // The focus moves from item to item, so each key is sent to whichever widget has it at that
  // moment.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_TRUE(items[4]->hasFocus()); // wraps to the last
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(items[0]->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(bar->downloadButton()->hasFocus());

  // Its right edge is 6 px past the button's, 10 px below it.
  QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
  // Mapped to the window, so that it can be compared with the menu's geometry.
  const QRect button(bar->downloadButton()->mapTo(&window, QPoint(0, 0)),
                     bar->downloadButton()->size());
  EXPECT_EQ(menu->geometry().right(), button.right() + 6);
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A button at y 12 with
  // height 32 has its bottom at 43, so the menu starts at 54.
  EXPECT_EQ(menu->geometry().top(), button.bottom() + 1 + 10);
  QTest::mouseClick(items[1], Qt::LeftButton);
  EXPECT_FALSE(menu->isOpen());
  // Exactly one signal: opening the menu, moving through it and leaving with Escape must not
  // request anything.
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("both"));

  // Control+P opens it too.
  QTest::keySequence(&window, QKeySequence::Print);
  EXPECT_TRUE(menu->isOpen());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

  // A press outside closes it.
  QTest::mouseClick(bar->downloadButton(), Qt::LeftButton);
  ASSERT_TRUE(menu->isOpen());
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(400, 28));
  EXPECT_FALSE(menu->isOpen());
}

// The top bar in the real window over a comparison of two short texts (PDF sides whose text is
// the file's bytes).
TEST(TopBarInTheWindow, DrivesTheComparisonFromTheBarAndTheKeys) {
  // Only the PDF reader is set, so both files are made with .pdf names and the test needs no real
  // documents.
  SideReaders readers;
  readers.loadPdf = [](const QByteArray &bytes) {
    DocumentModel m;
    m.kind = DocKind::Pdf;
    m.text = QString::fromUtf8(bytes);
    return m;
  };
  QTemporaryDir dir;
  QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
  MainWindow window(readers, store);
  window.resize(1440, 900);
  window.show();
  QApplication::setActiveWindow(&window);
  TopBar *bar = window.topBar();
  EXPECT_FALSE(bar->downloadButton()->isEnabled()); // nothing drawn yet
  testing::TempFiles files;
  window.openFiles(
      fileRefFor(files.make(QStringLiteral("a.pdf"), "uno due tre quattro cinque sei sette otto")),
      fileRefFor(files.make(QStringLiteral("b.pdf"), "uno DUE tre quattro cinque sei otto")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, 5000));

  ChangePanel *panel = window.chrome()->panel();
  // The two differences are "due" against "DUE" and the missing "sette".
  EXPECT_EQ(panel->title(), QStringLiteral("2 differenze"));
  // A new comparison starts at its first change.
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("1 di 2"));
  EXPECT_TRUE(bar->downloadButton()->isEnabled());
  // Puts the focus on a button, so the letter keys below are shown to work without a focused pane.
  bar->themeButton()->setFocus();
  QTest::keyClick(&window, Qt::Key_K); // from the first back to the last
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("2 di 2"));
  QTest::keyClick(&window, Qt::Key_J); // from the last on to the first
  EXPECT_EQ(bar->counter()->accessibleName(), QStringLiteral("1 di 2"));
  QTest::keyClick(&window, Qt::Key_S);
  EXPECT_EQ(window.toastView()->message(), QStringLiteral("Scorrimento indipendente"));
  EXPECT_FALSE(window.chrome()->syncButton()->isChecked());

  // The panel button hides the panel column in the wide layout.
  ASSERT_TRUE(bar->panelButton()->isChecked());
  QTest::mouseClick(bar->panelButton(), Qt::LeftButton);
  EXPECT_FALSE(bar->panelButton()->isChecked());
  // The column stays in the layout with no width, so its width is read rather than its visibility.
  EXPECT_EQ(window.workspace()->panel()->width(), 0);
}

} // namespace
} // namespace tessaro
