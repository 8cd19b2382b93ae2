// The comparison run's state as the screens read and follow it: the two compared sides and the
// latest result, the files waiting in the landing's two slots, and whether the order of the files
// is the user's. It changes only through its setters, and each change is told by a signal, so
// that the runner, the file intake, the landing and the downloads share one object instead of
// each other's fields.
#pragma once

#include "core/records.h"

#include <QObject>

#include <array>
#include <optional>

namespace tessaro {

using FileSlots = std::array<std::optional<FileRef>, 2>;
using SideSlots = std::array<std::optional<Side>, 2>;

class RunState : public QObject {
  Q_OBJECT
public:
  explicit RunState(QObject *parent = nullptr) : QObject(parent) {}

  const SideSlots &sides() const { return m_sides; }
  const std::optional<Side> &side(int i) const { return m_sides.at(static_cast<size_t>(i)); }
  // Both sides are there: a comparison can be run or exported.
  bool hasSides() const { return m_sides[0] && m_sides[1]; }
  const std::optional<ComparisonResult> &result() const { return m_result; }
  const FileSlots &pending() const { return m_pending; }
  const std::optional<FileRef> &pendingFile(int i) const {
    return m_pending.at(static_cast<size_t>(i));
  }
  bool manualOrder() const { return m_manualOrder; }

  void setSides(SideSlots sides);
  void setSide(int i, Side side);
  // The revisions shown of Word side `i`; tells nothing when it is the shown one already. Says
  // whether it changed.
  bool setMode(int i, RevisionMode mode);
  // Exchanges the two sides and the two slots, for the inversion.
  void swapSides();
  // A finished comparison: the sides as they were built and their result.
  void setComparison(std::array<Side, 2> sides, ComparisonResult result);

  void setPending(FileSlots files);
  void setPendingFile(int i, std::optional<FileRef> file);
  void swapPending();
  // The slots show the compared files again.
  void pendingFromSides();
  void setManualOrder(bool manual);

signals:
  void sidesChanged();
  void resultChanged();
  void pendingChanged();
  void manualOrderChanged();

private:
  SideSlots m_sides;
  std::optional<ComparisonResult> m_result;
  FileSlots m_pending;
  bool m_manualOrder = false;
};

} // namespace tessaro
