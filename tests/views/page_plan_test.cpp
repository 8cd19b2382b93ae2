/*
 * Pins the exact strings for some mark classes and kinds; EXPECT_STREQ compares their characters,
 * not the pointers.
 */
#include "views/page_plan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tessaro {
namespace {

TEST(PagePlan, NamesAtTheJsonEdge) {
  EXPECT_STREQ(markClassName(MarkClass::Old), "old");
  EXPECT_STREQ(markClassName(MarkClass::Move), "move");
  EXPECT_STREQ(markKindName(MarkKind::Picture), "pic");
  EXPECT_STREQ(markKindName(MarkKind::Box), "box");
}

} // namespace
} // namespace tessaro
