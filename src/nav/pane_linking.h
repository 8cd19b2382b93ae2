// The linking of the workspace's two page panes: after every layout, zoom or resize it measures
// where the pages and changes lie, keeps the panes level while either scrolls, draws the ribbons
// across the gutter and a ruler on each pane, lights the change under the pointer and carries out
// every jump to a change.
#pragma once

#include "nav/linker.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <memory>

class QWidget;

namespace tessaro {

class PagePane;
class RenderController;
class ViewState;
struct RenderLayout;

class PaneLinking : public QObject {
  Q_OBJECT
public:
  // The ribbons fill `gutter` (the column below the gutter's head); each ruler lies over the
  // right edge of its pane's pages.
  PaneLinking(ViewState &state, std::array<PagePane *, 2> panes, RenderController &renderer,
              QWidget *gutter, QObject *parent = nullptr);
  ~PaneLinking() override;

  Linker &linker() { return *m_linker; }
  RibbonView *ribbons() const { return m_ribbons; }
  RulerView *ruler(int side) const { return m_rulers[static_cast<size_t>(side)]; }

  // The `n`-th listed change made current and brought into view in both panes.
  void goTo(int n) { m_linker->goTo(n); }
  // J/N (+1) or K/P (-1), and the toolbar's arrows.
  void step(int d);
  // Measures now what is waiting to be measured (a layout, zoom or resize just applied).
  void measureNow();
  // A jump is still gliding, or a measurement is waiting.
  bool busy() const;

  // The pages of pane `side` glide by `d` pages (-1 or +1); that pane leads, the other follows.
  void stepPage(int side, int d);

signals:
  // The pointer over the pages is over change `h` (-1 none) at `global`: its tooltip is shown,
  // moved with the pointer while `h` stays the same, or hidden.
  void pointerOverChange(int h, QPoint global);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void measureSoon();
  // The current change emphasised on the pages and across the gutter.
  void showCurrent();
  std::vector<Band> bands(double height) const;
  void placeRuler(int side);
  void pointerMoved(int side, const QPoint &viewportPos, const QPoint &global);
  QPointF contentPoint(int side, const QPoint &viewportPos) const;

  ViewState &m_state;
  std::array<PagePane *, 2> m_panes;
  RenderController &m_renderer;
  RibbonView *m_ribbons;
  std::array<RulerView *, 2> m_rulers;
  std::unique_ptr<Linker> m_linker;
  // Kept while its pages are linked: the geometry points into it.
  std::shared_ptr<const RenderLayout> m_layout;
  bool m_measureQueued = false;
};

} // namespace tessaro
