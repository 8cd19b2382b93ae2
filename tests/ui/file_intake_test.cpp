/*
 * Exercises the route by which files reach the two comparison slots: name filtering, reading
 * drags, filling slots singly or in pairs, swapping them, and asking for a comparison. The fixture
 * writes small real files, hands their records to a FileIntake, and reads the outcome from the
 * RunState that the intake changes. Signal spies catch refusal messages, start requests and slot
 * changes. A start comes later through the event loop, so tests either ask whether one is pending
 * or wait for its signal.
 */
#include "ui/file_intake.h"

#include "support/files_and_drags.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using testing::TempFiles;

// The members build on one another in declaration order: the intake takes the state, and the spies
// connect to both. Destruction runs backwards, so the spies go before the objects they watch.
class IntakeTest : public ::testing::Test {
protected:
  FileRef file(const QString &name) { return fileRefFor(files.make(name)); }

  // Manual order begins switched on, so a test can see that choosing a file switches it off.
  IntakeTest() { state.setManualOrder(true); }
  const std::optional<FileRef> &pending(int i) const { return state.pendingFile(i); }

  TempFiles files;
  RunState state;
  FileIntake intake{state};
  QSignalSpy toasts{&intake, &FileIntake::toast};
  QSignalSpy starts{&intake, &FileIntake::start};
  QSignalSpy slotChanges{&state, &RunState::pendingChanged};
};

TEST(AcceptName, TakesDocxAndPdfInAnyCase) {
  EXPECT_TRUE(acceptName(QStringLiteral("report.DOCX")));
  EXPECT_TRUE(acceptName(QStringLiteral("a.Pdf")));
  EXPECT_FALSE(acceptName(QStringLiteral("old.doc")));
  // A bare "pdf" has no dot, so the letters alone do not count as an ending.
  EXPECT_FALSE(acceptName(QStringLiteral("pdf")));
  EXPECT_FALSE(acceptName(QStringLiteral("notes.txt")));
}

TEST(DraggedFiles, CountOnlyLocalFiles) {
  auto mime = testing::filesMime({QStringLiteral("/tmp/a.pdf")});
  // Replaces the list set by the helper with one local and one web address, of which one is
  // counted.
  mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")),
                 QUrl(QStringLiteral("https://example.org/b.pdf"))});
  EXPECT_EQ(dragCount(mime.get()), 1);
  ASSERT_EQ(draggedFiles(mime.get()).size(), 1);
  EXPECT_EQ(draggedFiles(mime.get()).front().name, QStringLiteral("a.pdf"));
  EXPECT_EQ(dragCount(nullptr), 0);
}

TEST_F(IntakeTest, FileRecordsCarryNameSizeTypeAndDate) {
  const FileRef f = fileRefFor(files.make(QStringLiteral("a.pdf"), "%PDF-1.4 hello"));
  EXPECT_EQ(f.name, QStringLiteral("a.pdf"));
  // "%PDF-1.4" is 8 bytes, the space 1 and "hello" 5, which makes 14.
  EXPECT_EQ(f.size, 14);
  EXPECT_EQ(f.mime, QStringLiteral("application/pdf"));
  EXPECT_GT(f.lastModified, 0);
}

TEST_F(IntakeTest, SingleDropsFillLeftThenRightThenReplaceRight) {
  intake.drop({file(QStringLiteral("a.docx"))}, std::nullopt);
  EXPECT_EQ(pending(0)->name, QStringLiteral("a.docx"));
  EXPECT_FALSE(pending(1));
  EXPECT_FALSE(intake.startIsPending());
  intake.drop({file(QStringLiteral("b.pdf"))}, std::nullopt);
  EXPECT_EQ(pending(1)->name, QStringLiteral("b.pdf"));
  intake.drop({file(QStringLiteral("c.pdf"))}, std::nullopt);
  EXPECT_EQ(pending(0)->name, QStringLiteral("a.docx"));
  EXPECT_EQ(pending(1)->name, QStringLiteral("c.pdf"));
  EXPECT_FALSE(state.manualOrder());
}

TEST_F(IntakeTest, AQuickCorrectionStartsOneComparisonWithTheLastFile) {
  intake.setPending(0, file(QStringLiteral("a.docx")));
  intake.setPending(1, file(QStringLiteral("b.docx")));
  EXPECT_TRUE(intake.startIsPending());
  intake.setPending(1, file(QStringLiteral("c.docx")));
  // Both slots are full here, yet no signal has come: the start is delayed, which leaves time for
  // c.docx to take the place of b.docx.
  EXPECT_TRUE(starts.isEmpty());
  ASSERT_TRUE(starts.wait(2000));
  EXPECT_FALSE(intake.startIsPending()) << "no second start is on its way";
  ASSERT_EQ(starts.size(), 1);
  EXPECT_EQ(starts[0][0].value<FileRef>().name, QStringLiteral("a.docx"));
  EXPECT_EQ(starts[0][1].value<FileRef>().name, QStringLiteral("c.docx"));
}

TEST_F(IntakeTest, RefusedNamesLeaveTheSlotsWithTheirMessage) {
  struct Case {
    const char *name;
    QString toast;
  };
  const Case cases[] = {
      {"old.DOC", QStringLiteral("I file .doc non sono supportati: salvali come .docx da Word.")},
      {"notes.txt", QStringLiteral("Usa un file .docx o .pdf.")},
  };
  // Fills the slot through the state and then empties the spy, so that a later entry could come
  // only from the refused names.
  state.setPendingFile(0, file(QStringLiteral("kept.pdf")));
  slotChanges.clear();
  for (const Case &c : cases) {
    toasts.clear();
    intake.setPending(0, file(QString::fromLatin1(c.name)));
    ASSERT_EQ(toasts.size(), 1) << c.name;
    EXPECT_EQ(toasts[0][0].toString(), c.toast);
    EXPECT_EQ(pending(0)->name, QStringLiteral("kept.pdf"));
  }
  EXPECT_TRUE(slotChanges.isEmpty()) << "nothing changed, nothing is told";
}

TEST_F(IntakeTest, TwoFilesAreTakenInOrderWhateverTheirNames) {
  // The wanted side 1 does not matter for a pair: x goes left and y right. The .txt name is taken
  // here, although setPending refuses that ending for a single file.
  intake.drop({file(QStringLiteral("x.txt")), file(QStringLiteral("y.pdf"))}, 1);
  EXPECT_EQ(slotChanges.size(), 1) << "the drop zones repaint once for both";
  EXPECT_EQ(pending(0)->name, QStringLiteral("x.txt"));
  EXPECT_EQ(pending(1)->name, QStringLiteral("y.pdf"));
  EXPECT_TRUE(intake.startIsPending());
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(IntakeTest, MoreThanTwoFilesAreRefused) {
  intake.drop(
      {file(QStringLiteral("a.pdf")), file(QStringLiteral("b.pdf")), file(QStringLiteral("c.pdf"))},
      std::nullopt);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0][0].toString(),
            QStringLiteral("Puoi confrontare solo due file alla volta: trascinane uno o due."));
  EXPECT_FALSE(pending(0));
}

TEST_F(IntakeTest, SwappingOneFileMovesItAndStartsNothing) {
  intake.setPending(0, file(QStringLiteral("a.pdf")));
  intake.swap();
  EXPECT_FALSE(pending(0));
  EXPECT_EQ(pending(1)->name, QStringLiteral("a.pdf"));
  EXPECT_TRUE(state.manualOrder());
  EXPECT_FALSE(intake.startIsPending());
  // After the swap a.pdf is on the right. Filling the left with b.pdf ends the manual order, and
  // the next swap has two files to exchange, so it also schedules a start.
  intake.setPending(0, file(QStringLiteral("b.pdf")));
  EXPECT_FALSE(state.manualOrder());
  intake.swap();
  EXPECT_TRUE(intake.startIsPending());
  EXPECT_EQ(pending(0)->name, QStringLiteral("a.pdf"));
}

} // namespace
} // namespace tessaro
