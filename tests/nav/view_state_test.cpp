/*
 * Checks that currentChanged is sent only when the value differs: 3, 3 again, then -1 give two
 * signals.
 */
#include "nav/view_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ViewState, SignalsOnlyRealChanges) {
  ViewState state;
  QSignalSpy current(&state, &ViewState::currentChanged);
  state.setCurrent(3);
  state.setCurrent(3);
  state.setCurrent(-1);
  EXPECT_EQ(current.count(), 2);
  EXPECT_EQ(state.current(), -1);
}

} // namespace
} // namespace tessaro
