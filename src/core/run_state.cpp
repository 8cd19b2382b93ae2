/*
 * Holds the state behind setters that first store the new value and then emit the matching signal,
 * so a listener reads the state as already changed. setMode and setManualOrder stay silent when
 * nothing differs, while the other setters emit regardless. An index outside 0 and 1 makes at()
 * throw.
 */
#include "core/run_state.h"

namespace tessaro {

void RunState::setSides(SideSlots sides) {
  m_sides = std::move(sides);
  emit sidesChanged();
}

void RunState::setSide(int i, Side side) {
  m_sides.at(static_cast<size_t>(i)) = std::move(side);
  emit sidesChanged();
}

bool RunState::setMode(int i, RevisionMode mode) {
  std::optional<Side> &side = m_sides.at(static_cast<size_t>(i));
  if (!side || side->mode == mode) {
    return false;
  }
  side->mode = mode;
  emit sidesChanged();
  return true;
}

void RunState::swapSides() {
  std::swap(m_sides[0], m_sides[1]);
  std::swap(m_pending[0], m_pending[1]);
  emit sidesChanged();
  emit pendingChanged();
}

void RunState::setComparison(std::array<Side, 2> sides, ComparisonResult result) {
  m_sides = {std::move(sides[0]), std::move(sides[1])};
  m_result = std::move(result);
  // Both signals wait until sides and result are stored, so no listener sees new sides beside an
  // old result.
  emit sidesChanged();
  emit resultChanged();
}

void RunState::setPending(FileSlots files) {
  m_pending = std::move(files);
  emit pendingChanged();
}

void RunState::setPendingFile(int i, std::optional<FileRef> file) {
  m_pending.at(static_cast<size_t>(i)) = std::move(file);
  emit pendingChanged();
}

void RunState::swapPending() {
  std::swap(m_pending[0], m_pending[1]);
  emit pendingChanged();
}

void RunState::pendingFromSides() {
  // An empty side leaves its slot as it was.
  for (size_t i = 0; i < 2; ++i) {
    if (m_sides[i]) {
      m_pending[i] = m_sides[i]->file;
    }
  }
  emit pendingChanged();
}

void RunState::setManualOrder(bool manual) {
  if (m_manualOrder != manual) {
    m_manualOrder = manual;
    emit manualOrderChanged();
  }
}

} // namespace tessaro
