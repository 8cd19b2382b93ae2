/*
 * Runs WorkspaceChrome in a real window, as a workspace would hold it. The fixture lays out the
 * head, gutter and panel areas, passes them in through ChromeHosts, and compares two sample
 * contracts. Tests first call render with that comparison, then send clicks and keys and watch
 * what comes back: signals through spies, toasts through a list the fixture fills, and the
 * widgets' own state.
 */
#include "nav/workspace_chrome.h"

#include "core/run.h"
#include "nav/change_list_view.h"
#include "nav/change_panel.h"
#include "nav/meter.h"
#include "nav/pane_head.h"
#include "nav/panel_toggle.h"
#include "nav/view_state.h"
#include "readers/readers.h"
#include "ui/buttons.h"
#include "ui/revisions_hint.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The macro is joined to the text beside it at compile time, so it must expand to a string
// literal. The samples folder is found two levels above the test data.
FileRef sample(const QString &name) {
  FileRef f;
  f.name = name;
  f.path = QStringLiteral(TESSARO_TEST_DATA "/../../samples/") + name;
  return f;
}

// The chrome in a window with the areas the workspace gives it, over the two sample contracts.
class ChromeTest : public ::testing::Test {
protected:
  // dir is declared before store, so the temporary folder exists when the settings path is built
  // inside it.
  ChromeTest() : store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat) {
    window.resize(1400, 800);
    // The areas tile the window's width without overlap: 488 + 64 + 488 = 1040 for heads and
    // gutter, then 360 for the panel makes 1400.
    heads[0]->setGeometry(0, 0, 488, 48);
    heads[1]->setGeometry(552, 0, 488, 48);
    gutterHead->setGeometry(488, 0, 64, 48);
    panelArea->setGeometry(1040, 0, 360, 800);
    hosts.window = &window;
    hosts.heads = {heads[0], heads[1]};
    hosts.panel = panelArea;
    hosts.gutterHead = gutterHead;
    hosts.panelButton = &panelButton;
    hosts.meter = &meter;
    hosts.toast = [this](const QString &m) { toasts << m; };
    hosts.workspaceShown = [] { return true; };
    hosts.dialogOpen = [] { return false; };
    chrome = std::make_unique<WorkspaceChrome>(state, store, hosts);
    window.show();
    // ASSERT macros return from the function and so cannot stand in a constructor; a failure here
    // is recorded and the set-up goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));

    const SideReaders readers = standardReaders();
    sides = {readSide(sample(QStringLiteral("contratto-originale.docx")), readers),
             readSide(sample(QStringLiteral("contratto-rivisto.docx")), readers)};
    result = compareSides(sides, readers);
  }

  QTemporaryDir dir;
  QSettings store;
  QWidget window;
  // Children of window, which deletes them; the raw pointers here own nothing.
  std::array<QWidget *, 2> heads{new QWidget(&window), new QWidget(&window)};
  QWidget *gutterHead = new QWidget(&window);
  QWidget *panelArea = new QWidget(&window);
  IconButton panelButton{Icon::Panel, QStringLiteral("Elenco delle modifiche")};
  SimilarityMeter meter;
  ChromeHosts hosts;
  QStringList toasts;
  ViewState state;
  // Declared after the store, hosts and state it is built from, so it is destroyed before them.
  std::unique_ptr<WorkspaceChrome> chrome;
  std::array<Side, 2> sides;
  ComparisonResult result;
};

TEST_F(ChromeTest, ARenderPassFillsTheHeadsTheMeterAndThePanel) {
  chrome->render(sides, result);
  EXPECT_EQ(chrome->head(0)->fileName()->accessibleName(),
            QStringLiteral("contratto-originale.docx"));
  EXPECT_EQ(chrome->head(0)->selector(), nullptr);
  ASSERT_NE(chrome->head(1)->selector(), nullptr); // the revised contract has tracked changes
  EXPECT_EQ(meter.percent(), similarityPercent(result.sim));
  EXPECT_FALSE(chrome->panel()->view().empty());

  // The hint points at the one selector, once.
  chrome->showRevisionsHint();
  EXPECT_TRUE(chrome->revisionsHint()->isOpen());
  // The spy must be connected before the click, since it records only later emissions.
  QSignalSpy chosen(chrome.get(), &WorkspaceChrome::modeChosen);
  QTest::mouseClick(chrome->head(1)->selector()->rejected(), Qt::LeftButton);
  EXPECT_FALSE(chrome->revisionsHint()->isOpen());
  ASSERT_EQ(chosen.count(), 1);
  // The arguments are the side's index, 1 for the revised contract, and the mode picked.
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
  EXPECT_EQ(chosen.at(0).at(1).value<RevisionMode>(), RevisionMode::Reject);
  // Choosing a mode closed the hint, and asking for it again leaves it closed.
  chrome->showRevisionsHint();
  EXPECT_FALSE(chrome->revisionsHint()->isOpen());
}

TEST_F(ChromeTest, TabGoesThroughEachHeadThenTheGutterThenThePanel) {
  chrome->render(sides, result);
  QPushButton before(QStringLiteral("prima"), &window);
  before.show();
  chrome->orderFocus(&before, {nullptr, nullptr}, gutterHead);
  std::vector<QWidget *> reached;
  // The focus chain is a ring, so the walk ends on coming back to its start; the cap of 40 stops
  // it if it never does.
  for (QWidget *w = before.nextInFocusChain(); w != &before && reached.size() < 40;
       w = w->nextInFocusChain()) {
    // The chain also holds widgets that Tab skips, so only those accepting Tab focus count as
    // reached.
    if (w->focusPolicy() & Qt::TabFocus) {
      reached.push_back(w);
    }
  }
  // A widget that was not reached gets reached.size(), past every real position, so it fails on
  // the left of EXPECT_LT.
  const auto at = [&reached](QWidget *w) {
    return std::find(reached.begin(), reached.end(), w) - reached.begin();
  };
  EXPECT_LT(at(chrome->head(0)->nextPage()), at(chrome->syncButton()));
  EXPECT_LT(at(chrome->syncButton()), at(chrome->head(1)->selector()->accepted()));
  EXPECT_LT(at(chrome->head(1)->selector()->rejected()), at(chrome->head(1)->previousPage()));
  EXPECT_LT(at(chrome->head(1)->nextPage()), at(chrome->panel()->chips()[0]));
  EXPECT_LT(at(chrome->panel()->chips().back()), at(chrome->panel()->list()));
}

TEST_F(ChromeTest, KeysBecomeRequestsAndSTogglesSyncWithItsToast) {
  chrome->render(sides, result);
  QSignalSpy steps(chrome.get(), &WorkspaceChrome::stepRequested);
  QSignalSpy zoom(chrome.get(), &WorkspaceChrome::zoomStepRequested);
  chrome->syncButton()->setFocus();
  QTest::keyClick(chrome->syncButton(), Qt::Key_J);
  QTest::keyClick(chrome->syncButton(), Qt::Key_P);
  QTest::keyClick(chrome->syncButton(), Qt::Key_Minus);
  // J asks for a step forward (1) and P for one back (-1), while minus goes to the zoom signal
  // alone.
  ASSERT_EQ(steps.count(), 2);
  EXPECT_EQ(steps.at(0).at(0).toInt(), 1);
  EXPECT_EQ(steps.at(1).at(0).toInt(), -1);
  ASSERT_EQ(zoom.count(), 1);
  EXPECT_EQ(zoom.at(0).at(0).toInt(), -1);

  QTest::keyClick(chrome->syncButton(), Qt::Key_S);
  QTest::keyClick(chrome->syncButton(), Qt::Key_S);
  // Sync starts on, so the first S turns it off and the second turns it on again; the order of the
  // toasts proves both.
  EXPECT_EQ(toasts, (QStringList{QStringLiteral("Scorrimento indipendente"),
                                 QStringLiteral("Scorrimento sincronizzato attivo")}));
  EXPECT_TRUE(chrome->syncButton()->isChecked());

  QSignalSpy panel(chrome.get(), &WorkspaceChrome::panelChanged);
  QTest::mouseClick(&panelButton, Qt::LeftButton);
  EXPECT_EQ(panel.count(), 1);
  EXPECT_FALSE(chrome->panelSwitch()->visible());
}

} // namespace
} // namespace tessaro
