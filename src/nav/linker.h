// Links the two panes: measures where every change lies, keeps the same text level in both while
// the user scrolls either, draws the ribbons and rulers, follows the current change and jumps to a
// change. Both panes are scroll areas whose vertical offset is their content height at the top.
#pragma once

#include "nav/geometry.h"
#include "nav/ribbon_view.h"
#include "nav/ruler_view.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <array>

class QAbstractScrollArea;
class QVariantAnimation;

namespace tessaro {

class ViewState;

class Linker : public QObject {
  Q_OBJECT
public:
  Linker(ViewState &state, std::array<QAbstractScrollArea *, 2> panes, RibbonView *ribbons,
         std::array<RulerView *, 2> rulers, QObject *parent = nullptr);

  // A render pass, a zoom or a resize placed the pages anew: measure everything again.
  void measure(const ComparisonResult &result, const std::array<PanePlacement, 2> &panes,
               const TokenTop &tokenTop);
  // No layout: nothing is linked until the next measurement.
  void clear();

  const Geometry &geometry() const { return m_geometry; }
  const std::vector<int> &view() const { return m_view; }
  bool measured() const { return m_result != nullptr; }
  // A jump is still gliding in either pane.
  bool gliding() const;
  // A scroll is still to be followed by the current change.
  bool trackPending() const { return m_trackQueued; }

  void goTo(int n);
  // The next (d = 1) or previous (d = -1) change, wrapping; the last when none is current and
  // d is -1.
  void step(int d);
  // -1: neither pane drives until the user touches one.
  void setDriver(int side) { m_driver = side; }
  int driver() const { return m_driver; }
  // The user moved pane `side` (a page button): it leads, and the reading line picks the current
  // change again.
  void userMoved(int side);
  // Glides pane `side` to the scroll offset `target`.
  void glide(int side, double target);

  // The change under the pointer at content point `pos` of pane `side` (within 7 px above or
  // below a mark when none is right under it), or -1.
  int changeAt(int side, const QPointF &pos) const;
  // A click on a mark makes its change current without moving the panes.
  void markClicked(int side, const QPointF &pos);
  void hover(int h);
  // The other half of move `h`, or -1.
  int partnerOf(int h) const;
  // The hunk id of the current change, or -1.
  int currentHunk() const;

signals:
  // The marks of these hunks pulse for a moment after a jump to them.
  void pulsed(int h, int partner);
  // The current page of a pane changed (for the page label of its head).
  void readingMoved();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void scrolled(int side);
  void drawSoon();
  void track();
  void rebuildView();
  void updateRulers();
  void updateViewports();
  void filterChanged();
  void placeFirstCurrent();
  const Hunk *hunk(int id) const;
  double readingLine(int side) const;
  double visible(int side) const;

  ViewState &m_state;
  std::array<QAbstractScrollArea *, 2> m_panes;
  QPointer<RibbonView> m_ribbons;
  std::array<QPointer<RulerView>, 2> m_rulers;
  const ComparisonResult *m_result = nullptr;
  std::array<PanePlacement, 2> m_placements;
  Geometry m_geometry;
  std::vector<int> m_view;
  int m_driver = -1;
  bool m_trackQueued = false;
  // The user scrolled since the current change was last placed: only then does the reading line
  // choose it, so that zooming, resizing and the panel leave it where it is.
  bool m_following = false;
  QElapsedTimer m_sinceJump;
  bool m_jumped = false;
  std::array<QVariantAnimation *, 2> m_glides{};
};

} // namespace tessaro
