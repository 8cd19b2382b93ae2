#include "shell/main_window.h"

#include "shell/top_bar.h"
#include "shell/workspace.h"
#include "ui/ask_dialog.h"
#include "ui/busy_veil.h"
#include "ui/buttons.h"
#include "ui/landing_screen.h"
#include "support/files_and_drags.h"
#include "ui/theme.h"
#include "ui/toast.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using testing::filesMime;
using testing::TempFiles;

// The limit for one wait, in milliseconds. The waits end as soon as their condition holds, so a
// larger value costs time only when a test fails.
constexpr int WAIT_MS = 5000;

// PDF sides whose text is the file's bytes.
SideReaders textReaders() {
  SideReaders r;
  // Only the PDF reader is set, so the files that are to be compared here have to be named .pdf.
  // The bytes need not be a valid PDF.
  r.loadPdf = [](const QByteArray &bytes) {
    DocumentModel m;
    m.kind = DocKind::Pdf;
    m.text = QString::fromUtf8(bytes);
    return m;
  };
  return r;
}

const QByteArray TEXT = "the quick brown fox jumps over the lazy dog again and again";
// Shares no word with the other text, which makes the window ask whether to go on. The same text
// with a word or two added at the end is compared without a question.
const QByteArray OTHER = "completely different words here with nothing shared at all";

// Gives each test a fresh window that is already visible, with its own temporary files and its own
// settings store, so neither files nor stored choices pass from one test to the next.
class WindowTest : public ::testing::Test {
protected:
  WindowTest() {
    // Wide enough for the wide gutter and the side panel; the column test shrinks it to get the
    // narrow form.
    window.resize(1440, 900);
    window.show();
    // Key presses are sent to the widget with the focus, which needs an active window.
    QApplication::setActiveWindow(&window);
  }

  // Two files compared until the workspace shows.
  void openComparison() {
    window.openFiles(fileRefFor(files.make(QStringLiteral("a.pdf"), TEXT)),
                     fileRefFor(files.make(QStringLiteral("b.pdf"), TEXT + " more")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceShown(); }, WAIT_MS));
    // The workspace can be visible while pages are still being drawn under the veil. Clicks and
    // drags sent before the window settles could meet that veil.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS));
  }
  bool workspaceShown() const { return window.workspace()->isVisible(); }

  // A drag of `paths` moved to `at` (window coordinates) and, when `drop`, dropped there.
  void drag(const QStringList &paths, QPoint at, bool drop) {
    // The events hold only a bare pointer to this data, so it has to live until the last of them
    // has been sent.
    const auto mime = filesMime(paths);
    // Enter and move are sent even for a drop, since a real drag passes through both before it can
    // end in one. sendEvent delivers at once, so callers can check the overlay or the toast right
    // after this returns.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    if (drop) {
      QDropEvent dropped(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &dropped);
    }
  }
  // A point in the workspace, in window coordinates.
  QPoint inWorkspace(QPoint p) const { return window.workspace()->mapTo(&window, p); }

  TempFiles files;
  QTemporaryDir dir;
  // The order of these members matters: the settings file lies in the directory above, and the
  // window is given the store. Members are destroyed in reverse, so the window goes first, while
  // the store and the directory still exist.
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  MainWindow window{textReaders(), store};
};

// With no files given, the button for a new comparison stays hidden; it appears with the
// workspace.
TEST_F(WindowTest, OpensOnTheLandingWithOnlyBrandAndThemeInTheTopBar) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaro"));
  EXPECT_TRUE(window.landing()->isVisible());
  EXPECT_FALSE(window.workspace()->isVisible());
  EXPECT_EQ(window.topBar()->height(), TOPBAR_HEIGHT);
  EXPECT_TRUE(window.topBar()->homeButton()->isVisible());
  EXPECT_TRUE(window.topBar()->themeButton()->isVisible());
  EXPECT_FALSE(window.topBar()->newButton()->isVisible());
}

TEST_F(WindowTest, TwoFilesStartAfterTheDelayAndShowTheWorkspace) {
  window.openFiles(fileRefFor(files.make(QStringLiteral("a.pdf"), TEXT)),
                   fileRefFor(files.make(QStringLiteral("b.pdf"), TEXT)));
  // Opening two files only schedules the comparison, so right after the call the start is pending
  // and the runner is still idle.
  EXPECT_TRUE(window.intake().startIsPending());
  EXPECT_FALSE(window.runner().isBusy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceShown(); }, WAIT_MS));
  // The veil stays until the pages are drawn.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS));
  EXPECT_FALSE(window.busyVeil()->isVisible());
  EXPECT_TRUE(window.topBar()->newButton()->isVisible());
}

// At 1440 pixels the gutter is wide and the panel shows; at 1100 the gutter and its button narrow
// and the panel is hidden. The two panes share the remaining width equally.
TEST_F(WindowTest, TheWorkspaceColumnsFollowTheWindowWidth) {
  openComparison();
  Workspace *ws = window.workspace();
  EXPECT_EQ(ws->gutter()->width(), GUTTER_WIDE);
  EXPECT_EQ(ws->panel()->width(), PANEL_WIDE);
  EXPECT_EQ(ws->paneHead(0)->height(), PANE_HEAD);
  EXPECT_EQ(ws->paneHead(0)->width(), ws->paneHead(1)->width());
  EXPECT_EQ(ws->mapTo(&window, QPoint()).y(), TOPBAR_HEIGHT);
  window.resize(1100, 700);
  // A resize reaches the child widgets through posted events, so the new widths can be read only
  // after these are handled.
  QApplication::processEvents();
  EXPECT_EQ(ws->gutter()->width(), GUTTER_NARROW);
  EXPECT_FALSE(ws->panel()->isVisible());
  EXPECT_EQ(ws->invertButton()->size(), QSize(GUTTER_BUTTON_NARROW, GUTTER_BUTTON));
}

// Stacking follows the order of the window's children, and a later child is painted over an
// earlier one. The toast is shown first on purpose: the veil and the dialog that come after it
// must not cover it.
TEST_F(WindowTest, TheToastStaysAboveTheVeilsThatFollowIt) {
  const auto above = [&](QWidget *top, QWidget *below) {
    const QObjectList &stack = window.children(); // painted in this order, last on top
    return stack.indexOf(top) > stack.indexOf(below);
  };
  window.toast(QStringLiteral("Usa un file .docx o .pdf."));
  window.busy(true, QStringLiteral("Leggo i documenti…"));
  EXPECT_TRUE(above(window.toastView(), window.busyVeil()));
  window.busy(false);
  window.ask(AskRequest{}, [](bool) {});
  EXPECT_TRUE(above(window.toastView(), window.dialog()));
  EXPECT_TRUE(above(window.dialog(), window.workspace()->parentWidget()));
}

// Declining is not an error: the landing returns with both files in their slots, and no new start
// is pending, or the same question would come straight back.
TEST_F(WindowTest, DecliningTheSimilarityQuestionGoesBackWithBothFiles) {
  window.openFiles(fileRefFor(files.make(QStringLiteral("a.pdf"), TEXT)),
                   fileRefFor(files.make(QStringLiteral("b.pdf"), OTHER)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.dialog()->isShowing(); }, WAIT_MS));
  EXPECT_EQ(window.dialog()->title(), QStringLiteral("Questi documenti sembrano diversi"));
  EXPECT_TRUE(window.dialog()->meterFill());
  // Escape counts as declining. It goes to the widget that has the focus inside the dialog, as a
  // real key press would.
  QTest::keyClick(window.dialog()->focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window.dialog()->isShowing());
  EXPECT_TRUE(window.landing()->isVisible());
  EXPECT_EQ(window.runner().state().pendingFile(0)->name, QStringLiteral("a.pdf"));
  EXPECT_EQ(window.runner().state().pendingFile(1)->name, QStringLiteral("b.pdf"));
  EXPECT_FALSE(window.intake().startIsPending());
}

// PDF sides as textReaders gives them, with "scan" files of no text whose text is recognised
// page by page (`pages` of them, 20 ms each) until told to stop.
SideReaders scanReaders(int pages, std::shared_ptr<std::atomic<bool>> stopped) {
  SideReaders r = textReaders();
  // The capture copies the plain reader before the assignment replaces it; calling r.loadPdf
  // inside the lambda would call itself without end. A scan is passed on as empty bytes, which
  // gives a document with no text.
  r.loadPdf = [load = r.loadPdf](const QByteArray &bytes) {
    return load(bytes.startsWith("scan") ? QByteArray() : bytes);
  };
  // Here the captured reader is already the wrapped one from above, which still empties anything
  // that begins with "scan".
  r.recognisePdf = [pages, stopped, load = r.loadPdf](
                       const QByteArray &bytes, const std::function<bool(int, int)> &progress) {
    if (!bytes.startsWith("scan")) {
      return load(bytes); // a PDF with text has no page to recognise
    }
    for (int done = 0; done < pages; ++done) {
      // Progress is reported before each page, starting with 0 done, and its answer decides
      // whether to go on. A request to stop is therefore noticed only between pages, after at most
      // one 20 ms sleep.
      if (!progress(done, pages)) {
        *stopped = true;
        // Leaves by exception, so a stopped recognition never returns a half-read document.
        throw Cancelled();
      }
      QThread::msleep(20);
    }
    // The four letters of "scan" are cut off first; with them the wrapped reader would return no
    // text again. What remains is the text that gets compared.
    return load(bytes.mid(4));
  };
  return r;
}

TEST(ScanWindowTest, AScanIsRecognisedWhenTheUserSaysSoWithItsPagesOnTheVeil) {
  TempFiles files;
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  // Shared because the copies of the reader and the test both hold it, and atomic so that it can
  // be read whatever thread the recognition runs on.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  // Forty pages of 20 ms take at least 800 ms, long enough to see the page count on the veil and
  // well within the limit of a wait.
  MainWindow window{scanReaders(40, stopped), store};
  window.resize(1440, 900);
  window.show();
  window.openFiles(fileRefFor(files.make(QStringLiteral("a.pdf"), TEXT)),
                   fileRefFor(files.make(QStringLiteral("scansione.pdf"), "scan" + TEXT)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.dialog()->isShowing(); }, WAIT_MS));
  EXPECT_EQ(window.dialog()->title(), QStringLiteral("«scansione.pdf» è una scansione"));
  EXPECT_EQ(window.dialog()->text(),
            QStringLiteral("Questo PDF non contiene testo selezionabile. Vuoi che riconosca il "
                           "testo delle pagine? Può richiedere qualche minuto."));
  EXPECT_EQ(window.dialog()->confirmButton()->text(), QStringLiteral("Riconosci il testo"));
  EXPECT_EQ(window.dialog()->declineButton()->text(), QStringLiteral("Annulla"));
  QTest::mouseClick(window.dialog()->confirmButton(), Qt::LeftButton);
  // Waits for the start of the text alone, because the page number changes while the test looks;
  // the total of 40 stays the same.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.busyVeil()->text().startsWith(u"Riconosco il testo… pagina "); },
      WAIT_MS));
  EXPECT_TRUE(window.busyVeil()->text().endsWith(u" di 40"));
  EXPECT_TRUE(window.busyVeil()->stopButton()->isVisible());
  EXPECT_EQ(window.busyVeil()->stopButton()->text(), QStringLiteral("Annulla"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, WAIT_MS));
  // The flag is set only when progress asks to stop, so this shows that the recognition ran
  // through all its pages.
  EXPECT_FALSE(*stopped);
  EXPECT_FALSE(window.busyVeil()->stopButton()->isVisible());
}

TEST(ScanWindowTest, TheRecognitionStopsAtTheVeilsButtonAndTheFilesStay) {
  TempFiles files;
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  // At 20 ms a page this would take over half an hour, so within the waits below the recognition
  // can end only by being stopped.
  MainWindow window{scanReaders(100'000, stopped), store};
  window.resize(1440, 900);
  window.show();
  window.openFiles(fileRefFor(files.make(QStringLiteral("a.pdf"), TEXT)),
                   fileRefFor(files.make(QStringLiteral("scansione.pdf"), "scan" + TEXT)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.dialog()->isShowing(); }, WAIT_MS));
  QTest::mouseClick(window.dialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.busyVeil()->stopButton()->isVisible(); },
                              WAIT_MS));
  QTest::mouseClick(window.busyVeil()->stopButton(), Qt::LeftButton);
  // The veil goes at once, without waiting for the reader, which learns of the stop at its next
  // progress call. That is why the flag is waited for separately.
  EXPECT_FALSE(window.busyVeil()->isCovering());
  ASSERT_TRUE(QTest::qWaitFor([&] { return stopped->load(); }, WAIT_MS));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS));
  EXPECT_TRUE(window.landing()->isVisible());
  EXPECT_FALSE(window.busyVeil()->isCovering());
  EXPECT_EQ(window.runner().state().pendingFile(1)->name, QStringLiteral("scansione.pdf"));
}

// Nothing is dropped until the last step. Before that, the overlay depends on the number of files
// and, for a single one, on the pane under the pointer.
TEST_F(WindowTest, DragsOverTheWorkspaceShowWhatADropWouldDo) {
  openComparison();
  Workspace *ws = window.workspace();
  const QString a = files.make(QStringLiteral("x.pdf"));
  const QString b = files.make(QStringLiteral("y.pdf"));
  const QString c = files.make(QStringLiteral("z.pdf"));
  const QPoint leftPane = inWorkspace(ws->paneBody(0)->geometry().center());
  // Three files are too many, two would start a new comparison, and one would replace the side it
  // is over.
  drag({a, b, c}, leftPane, false);
  EXPECT_EQ(ws->dragOverlay()->mark(), DropMark::Many);
  drag({a, b}, leftPane, false);
  EXPECT_EQ(ws->dragOverlay()->mark(), DropMark::Two);
  drag({a}, leftPane, false);
  EXPECT_EQ(ws->dragOverlay()->mark(), DropMark::Pane);
  EXPECT_EQ(ws->dragOverlay()->paneArea().top(), PANE_HEAD);

  // Over the gutter: the pane on the pointer's side of its middle.
  const QRect gutter = ws->gutter()->geometry();
  // Four pixels inside the gutter's left edge is left of its middle, so the left pane is marked;
  // four pixels inside the right edge marks the right one.
  drag({a}, inWorkspace(QPoint(gutter.left() + 4, gutter.center().y())), false);
  EXPECT_EQ(ws->dragOverlay()->paneArea().left(), ws->paneHead(0)->x());
  drag({a}, inWorkspace(QPoint(gutter.right() - 4, gutter.center().y())), false);
  EXPECT_EQ(ws->dragOverlay()->paneArea().left(), ws->paneHead(1)->x());
  // Over the panel: right of the gutter, so the right pane.
  EXPECT_EQ(ws->dropSide(ws->panel()->geometry().center()), 1);

  // Leaving the window without a drop clears the overlay.
  QDragLeaveEvent leave;
  QApplication::sendEvent(&window, &leave);
  EXPECT_EQ(ws->dragOverlay()->mark(), DropMark::None);

  // The same three files, now really dropped, change nothing and only bring up the toast.
  drag({a, b, c}, leftPane, true);
  EXPECT_EQ(ws->dragOverlay()->mark(), DropMark::None);
  EXPECT_EQ(window.toastView()->message(),
            QStringLiteral("Puoi confrontare solo due file alla volta: trascinane uno o due."));
}

// The file is refused by its type, and the side it was dropped on keeps b.pdf: a failed
// replacement leaves the open comparison as it was.
TEST_F(WindowTest, ADocFileDroppedOnAPaneIsRefusedAndTheComparisonStays) {
  openComparison();
  drag({files.make(QStringLiteral("old.doc"))},
       inWorkspace(window.workspace()->paneBody(1)->geometry().center()), true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS));
  EXPECT_EQ(window.toastView()->message(),
            QStringLiteral("«old.doc»: I file .doc non sono supportati: salvali come .docx da Word."));
  EXPECT_TRUE(workspaceShown());
  EXPECT_EQ(window.runner().state().side(1)->file.name, QStringLiteral("b.pdf"));
}

TEST_F(WindowTest, OneFileDroppedOnAPaneReplacesThatSide) {
  openComparison();
  drag({files.make(QStringLiteral("c.pdf"), TEXT + " again")},
       inWorkspace(window.workspace()->paneBody(0)->geometry().center()), true);
  // Both conditions are needed: a window that is settled may still be showing the old a.pdf, and
  // the new name alone does not mean that the pages are drawn.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.isSettled() && window.runner().state().side(0)->file.name == "c.pdf"; },
      WAIT_MS));
  EXPECT_TRUE(window.runner().state().manualOrder());
  EXPECT_EQ(window.toastView()->message(), QStringLiteral("«c.pdf» ora è a sinistra"));
}

// The question comes before the file types are checked, so even a pair with a .txt file is asked
// about. The types are looked at only after the user confirms.
TEST_F(WindowTest, TwoFilesDroppedOnTheWorkspaceAskFirst) {
  openComparison();
  const QPoint at = inWorkspace(window.workspace()->paneBody(0)->geometry().center());
  const QStringList two = {files.make(QStringLiteral("n1.txt")),
                           files.make(QStringLiteral("n2.pdf"))};
  drag(two, at, true);
  ASSERT_TRUE(window.dialog()->isShowing());
  EXPECT_EQ(window.dialog()->title(), QStringLiteral("Avviare un nuovo confronto?"));
  EXPECT_EQ(window.dialog()->text(),
            QStringLiteral("Hai trascinato due file, «n1.txt» e «n2.pdf». Il confronto aperto "
                           "verrà chiuso."));

  // While the dialog shows, drops are not taken.
  drag({files.make(QStringLiteral("q.pdf"))}, at, true);
  EXPECT_EQ(window.workspace()->dragOverlay()->mark(), DropMark::None);
  EXPECT_FALSE(window.runner().isBusy());

  QTest::mouseClick(window.dialog()->declineButton(), Qt::LeftButton);
  // Declining leaves the files of the open comparison in place, so the same drop can be tried
  // again.
  EXPECT_EQ(window.runner().state().pendingFile(0)->name, QStringLiteral("a.pdf"));

  drag(two, at, true);
  QTest::mouseClick(window.dialog()->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(window.toastView()->message(), QStringLiteral("Usa file .docx o .pdf."));
  // Confirming does not throw the old files away either: the new pair is refused, the first slot
  // still has a.pdf and no comparison starts.
  EXPECT_EQ(window.runner().state().pendingFile(0)->name, QStringLiteral("a.pdf"));
  EXPECT_FALSE(window.runner().isBusy());
}

// The file that was on the left, a.pdf, ends up on side 1, and the toast names the one now on the
// right.
TEST_F(WindowTest, InvertingSwapsTheSidesAndSaysWhichIsOnTheRight) {
  openComparison();
  QTest::mouseClick(window.workspace()->invertButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS));
  EXPECT_EQ(window.runner().state().side(1)->file.name, QStringLiteral("a.pdf"));
  EXPECT_EQ(window.toastView()->message(), QStringLiteral("Ora a destra c'è «a.pdf»"));
}

// Going home hides the workspace but keeps both files in their slots. No start is pending, or the
// window would return to the comparison by itself.
TEST_F(WindowTest, HomeKeepsTheFiles) {
  openComparison();
  QTest::mouseClick(window.topBar()->homeButton(), Qt::LeftButton);
  EXPECT_TRUE(window.landing()->isVisible());
  EXPECT_FALSE(window.topBar()->newButton()->isVisible());
  EXPECT_TRUE(window.runner().state().pendingFile(0) && window.runner().state().pendingFile(1));
  EXPECT_FALSE(window.intake().startIsPending());
}

TEST_F(WindowTest, TheThemeButtonSwitchesAndStoresTheTheme) {
  // The theme is reached through a free function, not through the window, so a choice made in an
  // earlier test could remain. Clearing the mark first gives the clicks a known start: dark, then
  // light.
  theme().setMark(QString());
  QTest::mouseClick(window.topBar()->themeButton(), Qt::LeftButton);
  EXPECT_TRUE(theme().isDark());
  EXPECT_EQ(store.value(THEME_KEY).toString(), QStringLiteral("dark"));
  QTest::mouseClick(window.topBar()->themeButton(), Qt::LeftButton);
  EXPECT_EQ(store.value(THEME_KEY).toString(), QStringLiteral("light"));
  // The switch also reaches the palette of the whole application, not only the stored value.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), QStringLiteral("#f8f9fb"));
}

} // namespace
} // namespace tessaro
