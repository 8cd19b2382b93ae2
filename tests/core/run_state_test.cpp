/*
 * Checks that RunState announces a change of its sides, result, pending slots or manual order with
 * the matching signal, and stays silent when a value is set to what it already is. A Heard hooked
 * to the state logs the signals by name. The tests change the state, take the log and compare it
 * as a whole, so a missing, extra or misplaced signal fails, then read the new values back.
 */
#include "core/run_state.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Counts every signal of a state, by name, in the order they came.
struct Heard {
  // The lambdas hold this and the connections name no receiver, so they last until the state goes:
  // a Heard must stay where it was built, and the state must send nothing once it is gone.
  explicit Heard(RunState &state) {
    QObject::connect(&state, &RunState::sidesChanged, [this] { log.push_back("sides"); });
    QObject::connect(&state, &RunState::resultChanged, [this] { log.push_back("result"); });
    QObject::connect(&state, &RunState::pendingChanged, [this] { log.push_back("pending"); });
    QObject::connect(&state, &RunState::manualOrderChanged, [this] { log.push_back("order"); });
  }
  // Hands the log over and leaves it empty, so that the next check sees just the signals that came
  // after this one.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

FileRef file(const QString &name) { return {name, 1, {}, 0, QStringLiteral("/tmp/") + name}; }

Side side(const QString &name) {
  Side s;
  s.file = file(name);
  s.mode = RevisionMode::Accept;
  return s;
}

using Log = std::vector<std::string>;

TEST(RunState, EverySetterTellsItsChange) {
  RunState state;
  Heard heard(state);
  state.setPending({file("a.docx"), std::nullopt});
  state.setPendingFile(1, file("b.docx"));
  EXPECT_EQ(heard.take(), (Log{"pending", "pending"}));
  EXPECT_EQ(state.pendingFile(1)->name, "b.docx");

  state.setComparison({side("a.docx"), side("b.docx")}, ComparisonResult{});
  EXPECT_EQ(heard.take(), (Log{"sides", "result"}));
  EXPECT_TRUE(state.hasSides());
  EXPECT_TRUE(state.result().has_value());

  state.setSide(0, side("c.docx"));
  EXPECT_EQ(heard.take(), (Log{"sides"}));
  EXPECT_EQ(state.side(0)->file.name, "c.docx");
}

TEST(RunState, UnchangedValuesTellNothing) {
  RunState state;
  Heard heard(state);
  state.setManualOrder(false);
  EXPECT_FALSE(state.setMode(0, RevisionMode::Reject)) << "no side to change";
  state.setSides({side("a.docx"), side("b.docx")});
  heard.take();
  EXPECT_FALSE(state.setMode(1, RevisionMode::Accept));
  EXPECT_TRUE(heard.take().empty());

  EXPECT_TRUE(state.setMode(1, RevisionMode::Reject));
  state.setManualOrder(true);
  // Set to true twice, the order is told once: the log below has a single entry for it.
  state.setManualOrder(true);
  EXPECT_EQ(heard.take(), (Log{"sides", "order"}));
  EXPECT_EQ(state.side(1)->mode, RevisionMode::Reject);
  EXPECT_TRUE(state.manualOrder());
}

TEST(RunState, TheInversionExchangesSidesAndSlotsAndTheSlotsCanShowTheSidesAgain) {
  RunState state;
  state.setSides({side("a.docx"), side("b.docx")});
  state.setPending({file("a.docx"), file("b.docx")});
  Heard heard(state);
  state.swapSides();
  EXPECT_EQ(heard.take(), (Log{"sides", "pending"}));
  EXPECT_EQ(state.side(1)->file.name, "a.docx");
  EXPECT_EQ(state.pendingFile(1)->name, "a.docx");

  state.setPending({file("x.pdf"), std::nullopt});
  state.swapPending();
  EXPECT_EQ(state.pendingFile(1)->name, "x.pdf");
  heard.take();
  // The sides have stood as b, a since swapSides, so the slots go from (none, x.pdf) to (b, a).
  state.pendingFromSides();
  EXPECT_EQ(heard.take(), (Log{"pending"}));
  EXPECT_EQ(state.pendingFile(0)->name, "b.docx");
  EXPECT_EQ(state.pendingFile(1)->name, "a.docx");
}

} // namespace
} // namespace tessaro
