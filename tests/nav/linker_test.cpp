#include "nav/linker.h"
#include "nav/view_state.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tessaro {
namespace {

// Two scroll areas of given content heights, 600 px visible, linked.
struct Panes {
  explicit Panes(double heightA, double heightB) {
    for (int i = 0; i < 2; ++i) {
      auto *area = new QScrollArea;
      auto *content = new QWidget;
      content->setFixedSize(400, static_cast<int>(i == 0 ? heightA : heightB));
      area->setWidget(content);
      area->resize(420, 600);
      area->show();
      areas[static_cast<size_t>(i)].reset(area);
    }
    linker = std::make_unique<Linker>(state, std::array<QAbstractScrollArea *, 2>{areas[0].get(), areas[1].get()},
                                      nullptr, std::array<RulerView *, 2>{nullptr, nullptr});
  }
  QScrollBar *bar(int i) { return areas[static_cast<size_t>(i)]->verticalScrollBar(); }
  void drive(int i) {
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(areas[static_cast<size_t>(i)]->viewport(), &wheel);
  }

  ViewState state;
  std::array<std::unique_ptr<QScrollArea>, 2> areas;
  std::unique_ptr<Linker> linker;
};

Hunk hunk(int id, const char *type) {
  Hunk h;
  h.id = id;
  h.type = *hunkTypeFromName(QString::fromLatin1(type));
  return h;
}

// Text laid out one token per 20 px on both sides, the right one `extra` px lower.
TokenTop lines(double extra) {
  return [extra](int side, int token) {
    return std::optional<double>(token * 20.0 + (side == 1 ? extra : 0));
  };
}

TEST(Linker, IdenticalDocumentsScrollInLockStep) {
  Panes p(5000, 5000);
  ComparisonResult result;
  result.segs = {{true, 0, 240, 0, 240}};
  p.linker->measure(result, {PanePlacement{nullptr, {}, {}, 1, 5000}, PanePlacement{nullptr, {}, {}, 1, 5000}},
                    lines(0));
  p.drive(0);
  p.bar(0)->setValue(1234);
  EXPECT_EQ(p.bar(1)->value(), 1234);
  // The follower does not drive back.
  p.bar(1)->setValue(100);
  EXPECT_EQ(p.bar(0)->value(), 1234);
}

TEST(Linker, APageLongAdditionRunsThroughOnTheRightWhileTheLeftWaits) {
  Panes p(5000, 6000);
  ComparisonResult result;
  result.segs = {{true, 0, 51, 0, 51}, {false, 51, 51, 51, 100}, {true, 51, 240, 100, 289}};
  result.hunks = {hunk(0, "add")};
  // 49 tokens (980 px) added on the right after token 50: one line on the left spans them.
  p.linker->measure(result, {PanePlacement{nullptr, {}, {}, 1, 5000}, PanePlacement{nullptr, {}, {}, 1, 6000}},
                    lines(0));
  p.drive(0);
  // The left reading line (scroll + 210) comes to token 51, the first after the addition.
  p.bar(0)->setValue(700);
  const int before = p.bar(1)->value();
  p.bar(0)->setValue(810);
  EXPECT_NEAR(p.bar(1)->value(), 2000 - 210, 3); // both reading lines on token 51
  EXPECT_GT(p.bar(1)->value() - before, 4 * 110); // the right pane ran through the addition
  p.bar(0)->setValue(2000);
  EXPECT_NEAR(p.bar(1)->value(), 2980, 3); // past it both move alike again
}

TEST(Linker, SyncOffLeavesTheOtherPaneAndGoToWrapsAndGlidesBoth) {
  Panes p(5000, 5000);
  ComparisonResult result;
  result.segs = {{true, 0, 240, 0, 240}};
  result.hunks = {hunk(0, "mod"), hunk(1, "mod")};
  // Two changes with marks on both pages, one near the top and one further down.
  RenderedSide left, right;
  left.pages.resize(1);
  right.pages.resize(1);
  MarkBox m;
  m.rect = QRectF(0, 1000, 10, 20);
  m.h = 0;
  left.pages[0].marks.push_back(m);
  m.rect.moveTop(1500);
  right.pages[0].marks.push_back(m);
  m.h = 1;
  m.rect.moveTop(3000);
  left.pages[0].marks.push_back(m);
  m.rect.moveTop(2000);
  right.pages[0].marks.push_back(m);
  p.linker->measure(result, {PanePlacement{&left, {0}, {0}, 1, 5000}, PanePlacement{&right, {0}, {0}, 1, 5000}},
                    lines(0));
  p.state.setSync(false);
  p.drive(0);
  p.bar(0)->setValue(700);
  EXPECT_EQ(p.bar(1)->value(), 0);

  p.linker->goTo(2); // wraps to the first
  EXPECT_EQ(p.state.current(), 0);
  const auto landed = [&](int i, double top) {
    const double line = READING_LINE * p.areas[static_cast<size_t>(i)]->viewport()->height();
    return std::abs(p.bar(i)->value() - (top - line)) <= 1;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return landed(0, 1000) && landed(1, 1500); }, 2000));
  p.linker->step(-1);
  EXPECT_EQ(p.state.current(), 1);
}

} // namespace
} // namespace tessaro
