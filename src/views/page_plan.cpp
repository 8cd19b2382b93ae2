/*
 * Gives the enum values of marks their fixed names; both switches cover each listed value, and the
 * return after them answers any number outside the enum.
 */
#include "views/page_plan.h"

namespace tessaro {

const char *markClassName(MarkClass cls) {
  switch (cls) {
  case MarkClass::Old:
    return "old";
  case MarkClass::New:
    return "new";
  case MarkClass::Move:
    return "move";
  }
  return "new";
}

const char *markKindName(MarkKind kind) {
  switch (kind) {
  case MarkKind::Mark:
    return "mark";
  case MarkKind::Caret:
    return "caret";
  case MarkKind::Picture:
    return "pic";
  case MarkKind::Box:
    return "box";
  case MarkKind::Ghost:
    return "ghost";
  }
  return "mark";
}

} // namespace tessaro
