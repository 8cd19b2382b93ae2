/*
 * Checks the texts, page arithmetic and colours around a pane head as plain function calls, then
 * drives two real heads in a window. The fixture lays out the window, each widget test feeds a
 * head its facts, shows the window, and reads labels, visibility and signals back. The facts for
 * Word sides come from a sample contract that is loaded anew on each call. The hint tests also
 * share an ini store in a temporary directory, which carries the dismissal from one hint object to
 * the next.
 */
#include "nav/pane_head.h"

#include "nav/meter.h"
#include "nav/page_pager.h"
#include "ui/buttons.h"
#include "ui/revisions_hint.h"
#include "word/docx_package.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The sample contract with its 11 tracked revisions, read as the run reads a Word side.
Side revisedContract() {
  QFile f(QStringLiteral(TESSARO_TEST_DATA "/../../samples/contratto-rivisto.docx"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  Side side;
  side.file.name = QStringLiteral("contratto-rivisto.docx");
  // Built from local time; the selector test expects it back as 5 mar 2026, 14:07.
  side.file.lastModified = QDateTime(QDate(2026, 3, 5), QTime(14, 7)).toMSecsSinceEpoch();
  side.kind = DocKind::Docx;
  side.src = loadDocx(f.readAll());
  // This mode is why the selector test finds the accepted button pressed at the start.
  side.mode = RevisionMode::Accept;
  return side;
}

TEST(PaneHeadTexts, SignaturesTipNamesEverySignerAndSaysValidityIsNotChecked) {
  PdfSignature rossi;
  rossi.name = QStringLiteral("Mario Rossi");
  rossi.ca = QStringLiteral("ArubaPEC");
  PdfSignature bianchi;
  // No issuer is set here, so the tip below has no certificate line for this signer.
  bianchi.name = QStringLiteral("Anna Bianchi");
  EXPECT_EQ(signaturesText(1), QStringLiteral("1 firma"));
  EXPECT_EQ(signaturesText(2), QStringLiteral("2 firme"));
  EXPECT_EQ(signaturesTip({rossi, bianchi}),
            QStringLiteral("Firme digitali:\n• Mario Rossi\n   certificato rilasciato da ArubaPEC\n"
                           "• Anna Bianchi\n\nLa validità delle firme non viene verificata."));
  EXPECT_TRUE(signaturesTip({bianchi}).startsWith(QStringLiteral("Firma digitale:\n")));
}

TEST(PaneHeadTexts, RevisionTipsNameTheAuthorsWhenKnown) {
  HeadFacts f;
  f.revisions = 3;
  // Without authors the selector tip falls back to the bare count and the authors' tip is empty.
  EXPECT_EQ(selectorTip(f), QStringLiteral("3 revisioni"));
  EXPECT_EQ(revisionsTip(f), QString());
  f.authors = {QStringLiteral("Rossi"), QStringLiteral("Bianchi")};
  EXPECT_EQ(selectorTip(f), QStringLiteral("3 revisioni di Rossi, Bianchi"));
  EXPECT_EQ(revisionsTip(f), QStringLiteral("Autori: Rossi, Bianchi"));
  EXPECT_EQ(revisionsText(1), QStringLiteral("1 revisione"));
}

TEST(Pager, CurrentPageAtTheReadingLineAndStepsWithinThePages) {
  const std::vector<double> tops{24, 1146, 2268};
  // The reading line lies 35 % down the 1000 px view.
  EXPECT_EQ(currentPage(tops, 0, 1000), 0);
  // 800 + 350 = 1150, just past the second top at 1146, so page index 1 is current.
  EXPECT_EQ(currentPage(tops, 800, 1000), 1);
  EXPECT_EQ(currentPage(tops, 5000, 1000), 2);
  // With no pages the index is still 0, not a negative value.
  EXPECT_EQ(currentPage({}, 100, 1000), 0);
  EXPECT_EQ(pageStepTarget(tops, 0, -1), 8);   // the top of page 1, 16 px of margin
  EXPECT_EQ(pageStepTarget(tops, 2, 1), 2252); // the last page stays the last
  // 1146 - 16 = 1130: the same margin is left above the page that is stepped to.
  EXPECT_EQ(pageStepTarget(tops, 0, 1), 1130);
  // With no pages there is nowhere to go, and a negative result says so.
  EXPECT_LT(pageStepTarget({}, 0, 1), 0);
  // The index counts from 0 and the label from 1, so 2 reads as page 3.
  EXPECT_EQ(pageLabel(2, 12), QStringLiteral("3 / 12"));
  EXPECT_EQ(pageLabelTip(2, 12), QStringLiteral("Pagina 3 di 12"));
}

TEST(Meter, TheColourFollowsTheRoundedPercentage) {
  // The rows sit on both sides of each colour change: 39 is Old, 40 and 69 are Move, 70 is New.
  // 0.396 is the telling one: it lies below 0.40, but rounds to 40 and so takes the colour of 40.
  // Choosing the colour from the raw share would make it disagree with the number.
  struct Case {
    double sim;
    int pct;
    Token color;
  } cases[] = {{0.3949, 39, Token::Old}, {0.396, 40, Token::Move}, {0.694, 69, Token::Move},
               {0.70, 70, Token::New},   {1.0, 100, Token::New},   {0.0, 0, Token::Old}};
  for (const Case &c : cases) {
    EXPECT_EQ(similarityPercent(c.sim), c.pct) << c.sim;
    EXPECT_EQ(meterColor(similarityPercent(c.sim)), c.color) << c.sim;
  }
}

// A window holding two heads side by side, as the workspace has them.
class PaneHeadTest : public ::testing::Test {
protected:
  // The heads are already built when this body runs, because member initialisers come first, so
  // they can be placed here.
  PaneHeadTest() : store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {
    resizeWindow(1400);
  }
  // The heads share the width beside a 64 px gutter, whatever they hold, as in the workspace.
  void resizeWindow(int width) {
    window.resize(width, 800);
    // A 1400 px window gives heads of (1400 - 64) / 2 = 668 px, a 1000 px window 468 px.
    const int head = (width - 64) / 2;
    left->setGeometry(0, 0, head, 48);
    right->setGeometry(head + 64, 0, head, 48);
  }
  // Child widgets report isVisible() as false until their window is shown, so call this before
  // checking visibility. A failed ASSERT leaves only this helper, and the test body goes on.
  void showWindow() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // The order of these members matters: the store's path comes from the directory, so the
  // directory must be built first and removed last.
  QTemporaryDir dir;
  QSettings store;
  QWidget window;
  PaneHead *left = new PaneHead(0, &window);
  PaneHead *right = new PaneHead(1, &window);
};

TEST_F(PaneHeadTest, AWordSideWithTrackedRevisionsOffersTheSelector) {
  Side side = revisedContract();
  Side other = side;
  const HeadFacts facts = headFacts(side, other);
  ASSERT_EQ(facts.revisions, 11);
  left->setFacts(facts);
  showWindow();
  RevisionSelector *seg = left->selector();
  ASSERT_NE(seg, nullptr);
  EXPECT_EQ(left->revisionCount()->text(), QStringLiteral("11 revisioni"));
  EXPECT_TRUE(left->dateLabel()->isVisible());
  EXPECT_EQ(left->dateLabel()->text(), QStringLiteral("5 mar 2026"));
  EXPECT_EQ(left->dateLabel()->toolTip(), QStringLiteral("Ultima modifica: 5 mar 2026, 14:07"));
  EXPECT_TRUE(seg->accepted()->isChecked());
  EXPECT_FALSE(seg->rejected()->isChecked());
  EXPECT_EQ(seg->accessibleName(), QStringLiteral("Revisioni"));

  // Set up after setFacts(), so it counts only what the clicks cause.
  QSignalSpy chosen(left, &PaneHead::modeChosen);
  QTest::mouseClick(seg->accepted(), Qt::LeftButton); // the pressed one: nothing
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_TRUE(seg->accepted()->isChecked());
  QTest::mouseClick(seg->rejected(), Qt::LeftButton);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).value<RevisionMode>(), RevisionMode::Reject);

  // A PDF side, or a Word side without revisions, has no selector.
  HeadFacts pdf;
  pdf.kind = DocKind::Pdf;
  pdf.name = QStringLiteral("contratto.pdf");
  right->setFacts(pdf);
  EXPECT_EQ(right->selector(), nullptr);
  // The window is on screen by now, so false means that the label itself is hidden, not merely its
  // parent.
  EXPECT_FALSE(right->signatures()->isVisible());
}

TEST_F(PaneHeadTest, NarrowHeadsAndWindowsHideDatesAndCounts) {
  left->setFacts(headFacts(revisedContract(), revisedContract()));
  showWindow();
  ASSERT_GE(left->width(), HEAD_NARROW);
  EXPECT_TRUE(left->dateLabel()->isVisible());
  EXPECT_TRUE(left->revisionCount()->isVisible());

  // A 1000 px window: the dates go, the selector stays; a head under 620 px loses its count.
  resizeWindow(1000);
  // No event loop runs between the resize and these checks, so the head has to hide its labels
  // during the resize itself.
  ASSERT_LT(left->width(), HEAD_NARROW);
  EXPECT_FALSE(left->dateLabel()->isVisible());
  EXPECT_FALSE(left->revisionCount()->isVisible());
  ASSERT_NE(left->selector(), nullptr);
  EXPECT_TRUE(left->selector()->isVisible());
  EXPECT_GE(left->fileName()->width(), 4 * left->fileName()->fontMetrics().averageCharWidth());
}

TEST_F(PaneHeadTest, TheHintShowsOnceUnderTheSelectorAndAPressOnTheSelectorStillSwitches) {
  left->setFacts(headFacts(revisedContract(), revisedContract()));
  showWindow();
  RevisionSelector *seg = left->selector();
  ASSERT_NE(seg, nullptr);
  QSignalSpy chosen(left, &PaneHead::modeChosen);
  {
    // This scope ends the first hint before the second one is made, as a restart would.
    RevisionsHint hint(&window, store);
    hint.showHint(seg);
    ASSERT_TRUE(hint.isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint.isVisible(); }));
    // The entrance has ended when its fading effect is removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint.graphicsEffect() == nullptr; }));
    const QRect anchor(seg->mapTo(&window, QPoint(0, 0)), seg->size());
    const QRect bubble = hint.bubbleGeometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge and 10 is the
    // gap below it.
    EXPECT_EQ(bubble.top(), anchor.bottom() + 1 + 10);
    EXPECT_GE(bubble.left(), 12);
    // arrowX() counts from the bubble's left edge. The arrow must meet the selector's centre even
    // if the 12 px window margin shifts the bubble.
    EXPECT_EQ(bubble.left() + hint.arrowX(), anchor.center().x());

    // The press dismisses the hint and still reaches the selector.
    QTest::mouseClick(seg->rejected(), Qt::LeftButton);
    EXPECT_FALSE(hint.isOpen());
    EXPECT_FALSE(hint.isVisible());
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(store.value(REVISIONS_HINT_KEY).toString(), QStringLiteral("1"));
  }
  // After a restart (a new hint over the same store) it never shows again.
  QSettings reopened(store.fileName(), QSettings::IniFormat);
  // QSettings objects on the same file in one process see each other's changes at once, so no
  // sync() is needed before this.
  RevisionsHint again(&window, reopened);
  again.showHint(seg);
  EXPECT_FALSE(again.isOpen());
}

TEST_F(PaneHeadTest, TheHintClosesWithItsButtonOrEscapeAndWaitsWhileTheSelectorIsHidden) {
  left->setFacts(headFacts(revisedContract(), revisedContract()));
  showWindow();
  RevisionsHint hint(&window, store);
  hint.showHint(nullptr); // no selector in the workspace: nothing
  EXPECT_FALSE(hint.isOpen());

  hint.showHint(left->selector());
  // Hiding the head hides the selector inside it. The hint then stays open but out of sight, which
  // is why isOpen() and isVisible() are checked separately.
  left->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }));
  EXPECT_TRUE(hint.isOpen());
  // What could not be seen is not dismissed.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(hint.isOpen());
  left->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return hint.isVisible(); }));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(hint.isOpen());

  // Clears what an earlier dismissal may have stored, so that the hint can open again and the "1"
  // read at the end comes from the button.
  store.remove(REVISIONS_HINT_KEY);
  hint.showHint(left->selector());
  ASSERT_TRUE(hint.isOpen());
  QTest::mouseClick(hint.button(), Qt::LeftButton);
  EXPECT_FALSE(hint.isOpen());
  EXPECT_EQ(store.value(REVISIONS_HINT_KEY).toString(), QStringLiteral("1"));
}

} // namespace
} // namespace tessaro
