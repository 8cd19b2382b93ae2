// The main window as a reviewer uses it, on two real Word files read by the real readers: the
// current change through filters, zoom, resizes and the panel; the page buttons under synchronised
// scrolling; the change tooltip and the lit halves of a move.
#include "shell/main_window.h"

#include "nav/change_tooltip.h"
#include "nav/page_pane.h"
#include "nav/pane_head.h"
#include "nav/pane_linking.h"
#include "nav/view_state.h"
#include "nav/workspace_chrome.h"
#include "readers/readers.h"
#include "shell/top_bar.h"
#include "shell/workspace.h"
#include "support/docx_builder.h"
#include "ui/buttons.h"
#include "ui/file_intake.h"
#include "ui/test_support.h"

#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr int WAIT_MS = 20'000;
constexpr int PARAGRAPHS = 160;

// The original's paragraph `i`.
QString paragraph(int i, const QString &word = QStringLiteral("prova")) {
  return QStringLiteral("Paragrafo %1 del testo di %2 con alcune parole in piu per riempire la riga.")
      .arg(i)
      .arg(word);
}

QString body(const QStringList &paragraphs) {
  QString xml;
  for (const QString &p : paragraphs) {
    xml += QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(p);
  }
  return xml;
}

// The new version: words changed in 10, 40, 95 and 130; paragraphs 60 and 100 removed; one added
// after 20 and one after 140; the paragraph about the moved text goes from 5 to after 80.
QStringList newVersion() {
  QStringList out;
  const QString moved = QStringLiteral("Questo capoverso spostato racconta di un viaggio lungo e lento.");
  for (int i = 0; i < PARAGRAPHS; ++i) {
    if (i == 5 || i == 60 || i == 100) {
      continue;
    }
    out << (i == 10 || i == 40 || i == 95 || i == 130 ? paragraph(i, QStringLiteral("modificato"))
                                                      : paragraph(i));
    if (i == 20 || i == 140) {
      out << QStringLiteral("Un capoverso nuovo numero %1 aggiunto alla nuova versione.").arg(i);
    }
    if (i == 80) {
      out << moved;
    }
  }
  return out;
}

QStringList original() {
  QStringList out;
  for (int i = 0; i < PARAGRAPHS; ++i) {
    out << (i == 5 ? QStringLiteral("Questo capoverso spostato racconta di un viaggio lungo e lento.")
                   : paragraph(i));
  }
  return out;
}

class ReviewerWindowTest : public ::testing::Test {
protected:
  ReviewerWindowTest() {
    window.resize(1440, 900);
    window.show();
    QApplication::setActiveWindow(&window);
  }

  void open() {
    window.openFiles(
        fileRefFor(files.make(QStringLiteral("a.docx"), test::minimalDocx(body(original())))),
        fileRefFor(files.make(QStringLiteral("b.docx"), test::minimalDocx(body(newVersion())))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.workspace()->isVisible(); }, WAIT_MS));
    settle();
  }
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return window.isSettled(); }, WAIT_MS)); }

  ViewState &state() { return window.workspace()->viewState(); }
  Linker &linker() { return window.workspace()->linking().linker(); }
  PagePane *pane(int i) { return window.workspace()->pane(i); }
  QScrollBar *bar(int i) { return pane(i)->verticalScrollBar(); }
  const Hunk &hunk(int id) { return window.workspace()->renderer().layout()->result.hunks.at(static_cast<size_t>(id)); }
  // The hunk id of the current change.
  int currentId() { return linker().currentHunk(); }
  // The position in the list of the first change of `type` at or after position `from`.
  int firstOf(const QString &type, int from = 0) {
    const auto &view = linker().view();
    for (size_t n = static_cast<size_t>(from); n < view.size(); ++n) {
      if (hunk(view[n]).type == type) {
        return static_cast<int>(n);
      }
    }
    return -1;
  }
  // Where the first live mark of hunk `h` lies in pane `side`, in its viewport's pixels.
  std::optional<QPoint> markPoint(int side, int h) {
    const PagePane *p = pane(side);
    const auto &pages = p->side()->pages;
    for (size_t i = 0; i < pages.size(); ++i) {
      for (const MarkBox &m : pages[i].marks) {
        if (m.live && m.h == h && m.kind == MarkKind::Mark) {
          const QRectF &page = p->column().pages[i];
          const QPointF at = page.topLeft() + m.rect.center() * p->column().zoom -
                             QPointF(p->horizontalScrollBar()->value(), p->scrollY());
          return at.toPoint();
        }
      }
    }
    return std::nullopt;
  }
  void goTo(int n) {
    window.workspace()->linking().goTo(n);
    settle();
  }
  // The user's wheel over pane `side`, then a scroll there.
  void scrollBy(int side, int dy) {
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane(side)->viewport(), &wheel);
    bar(side)->setValue(bar(side)->value() + dy);
    settle();
  }

  testing::TempFiles files;
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat};
  MainWindow window{standardReaders(), store};
};

TEST_F(ReviewerWindowTest, TheCurrentChangeStaysPutThroughZoomResizeAndThePanel) {
  open();
  ASSERT_GE(linker().view().size(), 8u);
  // A new comparison opens at its first change.
  EXPECT_EQ(state().current(), 0);
  goTo(4);
  const int id = currentId();
  TopBar *bar = window.topBar();
  for (int step = 0; step < 2; ++step) {
    QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(currentId(), id) << "zoom in " << step;
  }
  QTest::mouseClick(bar->zoomOutButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(currentId(), id) << "zoom out";
  const double zoom = state().zoom();
  window.resize(1000, 700);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().zoom() != zoom; }, WAIT_MS));
  settle();
  EXPECT_EQ(currentId(), id) << "narrower";
  QTest::mouseClick(bar->panelButton(), Qt::LeftButton); // the panel shown in a narrow window
  settle();
  EXPECT_EQ(currentId(), id) << "panel";
  // The user's own scrolling moves it again.
  scrollBy(0, pane(0)->viewport()->height() * 3);
  EXPECT_NE(currentId(), id);
}

TEST_F(ReviewerWindowTest, AFilterKeepsTheChangeOrTakesTheOneNearestTheReadingLine) {
  open();
  const int mod = firstOf(QStringLiteral("mod"));
  ASSERT_GE(mod, 1);
  goTo(mod); // paragraph 10's change, well before the removals of 60 and 100
  state().setFilter(QStringLiteral("del"));
  settle();
  ASSERT_EQ(linker().view().size(), 2u);
  // Not the same position in the shorter list: the removal nearest the reading line.
  EXPECT_EQ(state().current(), 0);
  window.workspace()->linking().step(1);
  EXPECT_EQ(state().current(), 1); // J skips nothing the filter shows
  settle();
  const int delId = currentId();
  // Back to every change: the same removal stays current.
  state().setFilter(QStringLiteral("all"));
  settle();
  EXPECT_EQ(currentId(), delId);
  EXPECT_EQ(hunk(delId).type, QStringLiteral("del"));
}

TEST_F(ReviewerWindowTest, APageButtonMakesItsPaneLeadAndTheOtherFollows) {
  open();
  for (const int side : {1, 0}) {
    const int before = bar(1 - side)->value();
    QTest::mouseClick(window.chrome()->head(side)->nextPage(), Qt::LeftButton);
    settle();
    EXPECT_GT(bar(1 - side)->value(), before) << "the pane beside " << side << " followed";
    EXPECT_EQ(linker().driver(), side);
  }
  // The other pane follows as far as the same text, not just the same offset.
  const double y = bar(0)->value() + READING_LINE * pane(0)->viewport()->height();
  EXPECT_NEAR(bar(1)->value() + READING_LINE * pane(1)->viewport()->height(),
              mapY(linker().geometry().anchors, y, 0), 2);
}

TEST_F(ReviewerWindowTest, HoveringAMarkShowsItsTooltipAndLightsBothHalvesOfAMove) {
  open();
  const int mod = firstOf(QStringLiteral("mod"));
  goTo(mod);
  const int id = currentId();
  const auto at = markPoint(0, id);
  ASSERT_TRUE(at);
  QTest::mouseMove(pane(0)->viewport(), *at);
  ChangeTip *tip = window.chrome()->tip();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, WAIT_MS));
  EXPECT_EQ(tip->content().kind, QStringLiteral("Modifica"));
  EXPECT_EQ(state().hovered(), id);
  // Beside the pointer, within the window.
  const QPoint pointer = pane(0)->viewport()->mapTo(&window, *at);
  EXPECT_EQ(tip->bubbleGeometry().topLeft(), pointer + QPoint(14, 18));
  QTest::mouseMove(pane(0)->viewport(), QPoint(3, 3)); // the margin beside the pages
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, WAIT_MS));
  EXPECT_EQ(state().hovered(), -1);

  const int move = firstOf(QStringLiteral("move"));
  ASSERT_GE(move, 0);
  goTo(move);
  const Hunk &removal = hunk(currentId());
  ASSERT_TRUE(removal.partner);
  const auto moved = markPoint(0, removal.id);
  ASSERT_TRUE(moved);
  QTest::mouseMove(pane(0)->viewport(), *moved);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, WAIT_MS));
  EXPECT_EQ(tip->content().kind, QStringLiteral("Spostamento"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pane(i)->markState().lit, removal.id) << "pane " << i;
    EXPECT_EQ(pane(i)->markState().partner, *removal.partner) << "pane " << i;
  }
}

} // namespace
} // namespace tessaro
