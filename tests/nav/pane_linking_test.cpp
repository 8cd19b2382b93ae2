// The linking of two real page panes offscreen: Word sides rendered by the render pass, measured,
// scrolled, jumped through and driven from the change list.
#include "nav/pane_linking.h"

#include "core/compare.h"
#include "core/run.h"
#include "nav/change_list_view.h"
#include "nav/change_panel.h"
#include "nav/page_pane.h"
#include "nav/render_controller.h"
#include "nav/view_state.h"
#include "readers/readers.h"
#include "support/docx_builder.h"
#include "views/page_images.h"

#include <QDir>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

// An upper limit only: qWaitFor() returns as soon as its condition holds, so a passing test does
// not wait this long.
constexpr int WAIT_MS = 20'000;
constexpr int PARAGRAPHS = 200;

// A Word side of numbered paragraphs; those in `changed` read "modificato" for "prova".
Side numberedSide(const std::set<int> &changed = {}) {
  // Two calls with different sets give texts that differ in single words of the listed paragraphs,
  // so {20, 60, 100} against the empty set yields three separate changes.
  QString body;
  for (int i = 0; i < PARAGRAPHS; ++i) {
    const QString word = changed.count(i) ? QStringLiteral("modificato") : QStringLiteral("prova");
    body += QStringLiteral("<w:p><w:r><w:t>Paragrafo %1 del testo di %2 con alcune parole in "
                           "piu per riempire la riga.</w:t></w:r></w:p>")
                .arg(i)
                .arg(word);
  }
  // The file is deleted when this object goes out of scope, so reading and model building both run
  // before the return.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.docx"));
  EXPECT_TRUE(file.open());
  file.write(test::minimalDocx(body));
  file.close();
  FileRef ref{QStringLiteral("a.docx"), file.size(), {}, 0, file.fileName()};
  Side side = readSide(ref, standardReaders());
  buildModel(side, standardReaders());
  return side;
}

class PaneLinkingTest : public ::testing::Test {
protected:
  // 500 + 64 + 500 fills the 1064 px width. Both panes have the same size, so equal documents wrap
  // alike and get the same scroll range.
  PaneLinkingTest() {
    window.resize(1064, 500);
    panes[0]->setGeometry(0, 0, 500, 500);
    gutter->setGeometry(500, 0, 64, 500);
    panes[1]->setGeometry(564, 0, 500, 500);
    window.show();
  }
  ~PaneLinkingTest() override {
    // The linking goes first because it was built on the panes. The panes are then deleted by
    // hand: left to the window, they would outlive the images, which are destroyed before it.
    delete linking;
    for (PagePane *pane : panes) {
      delete pane;
    }
  }

  void show(const std::array<Side, 2> &pair) {
    // Kept in members because the change list test reads the models and the result after this
    // call.
    sides = pair;
    result = compare(sides[0].model, sides[1].model);
    controller.render(sides, result, false);
    // The end of the render pass is not enough: positions can be compared only once the linker has
    // measured both sides and has no work left.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !controller.isBusy() && linking->linker().measured() && !linking->busy(); },
        WAIT_MS));
  }
  QScrollBar *bar(int i) { return panes[static_cast<size_t>(i)]->verticalScrollBar(); }
  // What the user's wheel does first: the pane becomes the one that leads.
  void touch(int i) {
    // One notch downwards, sent to the viewport, where a scroll area receives its wheel events.
    // sendEvent() returns after it has been handled.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panes[static_cast<size_t>(i)]->viewport(), &wheel);
  }
  bool glided() {
    return QTest::qWaitFor([&] { return !linking->linker().gliding(); }, WAIT_MS);
  }
  // The content height of the current change's top in pane `i`.
  double currentTop(int i) {
    // The current change is a position in the linker's view, while the boxes are looked up by
    // change id, hence the step in between.
    const int id = linking->linker().view()[static_cast<size_t>(state.current())];
    return linking->linker().geometry().boxes[static_cast<size_t>(i)].at(id).y0;
  }
  // The scroll value plus the share of the visible height, in content pixels, so it compares
  // directly with currentTop().
  double readingLine(int i) {
    return bar(i)->value() + READING_LINE * panes[static_cast<size_t>(i)]->viewport()->height();
  }

  // Members are built in this order, and the later ones take the earlier ones as arguments: panes
  // need the images, the controller the panes, the linking the controller.
  QWidget window;
  PageImages images;
  ViewState state;
  std::array<PagePane *, 2> panes{new PagePane(images, &window), new PagePane(images, &window)};
  QWidget *gutter = new QWidget(&window);
  RenderController controller{panes, images, state};
  PaneLinking *linking = new PaneLinking(state, panes, controller, gutter);
  std::array<Side, 2> sides;
  ComparisonResult result;
};

TEST_F(PaneLinkingTest, IdenticalDocumentsScrollInLockStep) {
  show({numberedSide(), numberedSide()});
  ASSERT_GT(bar(0)->maximum(), 1000);
  touch(0);
  // Down and then back up, so the follower is checked in both directions.
  for (const int y : {300, 1234, 777}) {
    bar(0)->setValue(y);
    EXPECT_NEAR(bar(1)->value(), y, 1);
  }
  // The lead has to change hands here, since pane 0 was touched last.
  touch(1);
  bar(1)->setValue(1500);
  EXPECT_NEAR(bar(0)->value(), 1500, 1);
}

TEST_F(PaneLinkingTest, GoToWrapsAndWithSyncOffGlidesBothPanesToTheChange) {
  show({numberedSide(), numberedSide({20, 60, 100})});
  const auto count = static_cast<int>(linking->linker().view().size());
  ASSERT_EQ(count, 3);
  linking->goTo(count - 1);
  ASSERT_TRUE(glided());
  linking->step(1);
  // The current change moves at once, from 2 over the end to 0; only the scrolling takes time.
  EXPECT_EQ(state.current(), 0);
  ASSERT_TRUE(glided());
  linking->step(-1);
  EXPECT_EQ(state.current(), count - 1);
  ASSERT_TRUE(glided());

  // Neither pane carries the other now, and both start from the top, so each must arrive by its
  // own glide.
  state.setSync(false);
  bar(0)->setValue(0);
  bar(1)->setValue(0);
  linking->goTo(1);
  ASSERT_TRUE(glided());
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(readingLine(i), currentTop(i), 1) << "pane " << i;
  }
}

TEST_F(PaneLinkingTest, AClickOnAChangeInTheListScrollsBothPanes) {
  show({numberedSide(), numberedSide({20, 60, 100})});
  ChangePanel panel(state);
  panel.resize(360, 500);
  panel.renderPanel(result, sides[0].model, sides[1].model);
  QObject::connect(&panel, &ChangePanel::goToRequested, linking, &PaneLinking::goTo);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ChangeListView *list = panel.list();
  QModelIndex third;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    // A row without this role reads as 0 through toInt(), so looking for 2 cannot pick it by
    // mistake.
    if (index.data(ChangeListModel::IndexRole).toInt() == 2) {
      third = index;
    }
  }
  ASSERT_TRUE(third.isValid());
  // The row must lie inside the viewport, or the click at its centre would miss it.
  list->scrollTo(third);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
  EXPECT_EQ(state.current(), 2);
  ASSERT_TRUE(glided());
  // The follower may take one more step after the leader has stopped.
  const auto bothAtTheChange = [&] {
    for (int i = 0; i < 2; ++i) {
      if (bar(i)->value() <= 0 || std::abs(readingLine(i) - currentTop(i)) > 2) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(QTest::qWaitFor(bothAtTheChange, WAIT_MS));
  // The same conditions again, so that a failure names the pane and the distance.
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(bar(i)->value(), 0) << "pane " << i;
    EXPECT_NEAR(readingLine(i), currentTop(i), 2) << "pane " << i;
  }
}

} // namespace
} // namespace tessaro
