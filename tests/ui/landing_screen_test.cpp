/*
 * Drives the landing screen as a user would, with synthetic drags and clicks, and checks what
 * reaches the shared state. Events go to a zone or to the screen around it, the screen passes
 * files to the FileIntake, and the slots are then read from the RunState. The remaining checks
 * cover the drag highlight, the file picker, and how the zones and the swap button are placed
 * against each other.
 */
#include "ui/landing_screen.h"

#include "ui/buttons.h"
#include "ui/drop_zone.h"
#include "support/files_and_drags.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using testing::filesMime;
using testing::TempFiles;

class LandingTest : public ::testing::Test {
protected:
  // The screen is sized and shown first because drops aim at the middle of a widget and the
  // geometry tests read positions that the layout sets.
  LandingTest() {
    landing.resize(1440, 844);
    landing.show();
  }

  // A drag entering `target` at its middle and dropped there; whether the drop was taken.
  bool dropOn(QWidget *target, const QStringList &names) {
    QStringList paths;
    for (const QString &n : names) {
      paths.append(files.make(n));
    }
    // Both events hold a plain pointer to this data, so it has to live until the drop has been
    // delivered.
    const auto mime = filesMime(paths);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and straight to the target, without passing through the window
    // system, so the result can be read as soon as it returns.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  }

  const std::optional<FileRef> &pending(int i) const { return state.pendingFile(i); }

  TempFiles files;
  RunState state;
  FileIntake intake{state};
  LandingScreen landing{intake, state};
  QSignalSpy toasts{&intake, &FileIntake::toast};
};

TEST_F(LandingTest, ADropOnAZoneFillsThatZone) {
  EXPECT_TRUE(dropOn(landing.zone(1), {QStringLiteral("new.pdf")}));
  EXPECT_FALSE(pending(0));
  ASSERT_TRUE(pending(1));
  EXPECT_EQ(pending(1)->name, QStringLiteral("new.pdf"));
  EXPECT_TRUE(landing.zone(1)->isFilled());
  EXPECT_FALSE(landing.zone(1)->isOver());
}

TEST_F(LandingTest, ADropBesideTheZonesFillsTheFirstEmptySlot) {
  // The target is the screen itself, so no side is named: the first file goes to slot 0 and the
  // second to slot 1, which also schedules a start.
  EXPECT_TRUE(dropOn(&landing, {QStringLiteral("a.docx")}));
  EXPECT_TRUE(dropOn(&landing, {QStringLiteral("b.docx")}));
  EXPECT_EQ(pending(0)->name, QStringLiteral("a.docx"));
  EXPECT_EQ(pending(1)->name, QStringLiteral("b.docx"));
  EXPECT_TRUE(intake.startIsPending());
}

TEST_F(LandingTest, ThreeFilesOnAZoneAreRefused) {
  dropOn(landing.zone(0),
         {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
  EXPECT_EQ(toasts.size(), 1);
  EXPECT_FALSE(pending(0));
}

TEST_F(LandingTest, DraggingOverAZoneMarksItUntilTheDragLeaves) {
  const auto mime = filesMime({files.make(QStringLiteral("a.pdf"))});
  DropZone *zone = landing.zone(0);
  QDragEnterEvent enter(zone->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(zone, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(zone->isOver());
  QDragLeaveEvent leave;
  QApplication::sendEvent(zone, &leave);
  EXPECT_FALSE(zone->isOver());

  // A drag that carries text and no files must be refused at entry and leave the zone unmarked.
  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  QDragEnterEvent textEnter(zone->rect().center(), Qt::CopyAction, &text, Qt::LeftButton,
                            Qt::NoModifier);
  QApplication::sendEvent(zone, &textEnter);
  EXPECT_FALSE(textEnter.isAccepted());
  EXPECT_FALSE(zone->isOver());
}

TEST_F(LandingTest, ClickingAZoneOpensThePickerForItsSide) {
  const QString chosen = files.make(QStringLiteral("picked.docx"));
  std::vector<int> asked;
  // Stands in for the file dialog. Side 0 gets no path, as when the user cancels, and its slot
  // must stay empty; side 1 gets the chosen file. Recording the sides shows that each click asked
  // for its own.
  landing.setPicker([&](QWidget *, int side) -> std::optional<QString> {
    asked.push_back(side);
    return side == 1 ? std::optional(chosen) : std::nullopt;
  });
  QTest::mouseClick(landing.zone(0), Qt::LeftButton);
  QTest::mouseClick(landing.zone(1), Qt::LeftButton);
  EXPECT_EQ(asked, (std::vector<int>{0, 1}));
  EXPECT_FALSE(pending(0));
  ASSERT_TRUE(pending(1));
  EXPECT_EQ(pending(1)->path, chosen);
}

TEST_F(LandingTest, TheSwapButtonSitsOnTheSeamAndSwaps) {
  dropOn(landing.zone(0), {QStringLiteral("a.pdf")});
  IconButton *swap = landing.swapButton();
  // The button's centre must fall on the right zone's left edge, so with a width of 40 it starts
  // about 20 pixels before the seam.
  EXPECT_NEAR(swap->x() + swap->width() / 2.0, landing.zone(1)->x(), 0.5);
  EXPECT_EQ(swap->width(), 40);
  QTest::mouseClick(swap, Qt::LeftButton);
  EXPECT_FALSE(pending(0));
  EXPECT_EQ(pending(1)->name, QStringLiteral("a.pdf"));
  EXPECT_TRUE(state.manualOrder());
}

TEST_F(LandingTest, ZonesAreAtLeast260PixelsHighAndShareOneRow) {
  // zoneRect is in the zone's own coordinates; adding the zone's position puts both rectangles in
  // one system, where they can be compared.
  const QRectF left = landing.zone(0)->zoneRect().translated(landing.zone(0)->pos());
  const QRectF right = landing.zone(1)->zoneRect().translated(landing.zone(1)->pos());
  EXPECT_GE(left.height(), ZONE_MIN_H);
  EXPECT_EQ(left.top(), right.top());
  // For a QRectF the right edge is x plus width, so equal values mean that the zones touch with no
  // gap.
  EXPECT_EQ(left.right(), right.left());
  EXPECT_LE(right.right() - left.left(), 880);
}

} // namespace
} // namespace tessaro
