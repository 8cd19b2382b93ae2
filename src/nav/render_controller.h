// The render pass of the workspace: after every comparison both sides are drawn at zoom 1 on a
// worker thread (a long Word side first as its first pages), then shown in their panes at the
// common zoom; a newer pass cancels the older one, which stops at its next side. Zooming,
// resizing and showing the change list only rescale what was drawn, keeping each pane at the
// same share of its length.
#pragma once

#include "core/records.h"
#include "core/task_runner.h"
#include "views/page_plan.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <exception>
#include <functional>
#include <memory>

namespace tessaro {

class PageImages;
class PagePane;
class ViewState;

inline constexpr int RESIZE_DELAY_MS = 120;

// One render pass: the comparison it drew (copied, so that the pages never outlive their
// models) and the two sides drawn from it; `R[0]` the original, `R[1]` the new version.
struct RenderLayout {
  std::array<Side, 2> sides;
  ComparisonResult result;
  std::array<RenderedSide, 2> R;
};

class RenderController : public QObject {
  Q_OBJECT
public:
  RenderController(std::array<PagePane *, 2> panes, PageImages &images, ViewState &state,
                   QObject *parent = nullptr);

  // Draws the comparison anew. The zoom factor returns to fit-to-width when the files differ from
  // the last pass; `keepScroll` keeps each pane at the same share of its length.
  void render(const std::array<Side, 2> &sides, const ComparisonResult &result, bool keepScroll);

  // The zoom from the pane widths and the user's factor, applied to both columns.
  void applyZoom();
  void zoomBy(int d);
  void fitToWidth();
  // Sets the user's factor over fit-to-width (snapshots) and applies it.
  void zoomTo(double zoomMul);
  // Runs `f` while keeping each pane at the same share of its length.
  void keepPosition(const std::function<void()> &f);
  // A resize of the window: the zoom is fitted again once resizing has paused.
  void windowResized();

  std::shared_ptr<const RenderLayout> layout() const { return m_layout; }
  // A pass is being drawn, its first pages are not on screen yet, or a resize waits to be fitted.
  bool isBusy() const { return !m_complete || m_waitingPanes > 0 || m_resize.isActive(); }

signals:
  // A new layout is in the panes (before its zoom is applied).
  void rendered();
  // The columns were rescaled or scrolled by the pass: what lies where on screen must be
  // measured again.
  void geometryChanged();
  // Both panes show their first pages (the rest of a long Word side may still be laid out).
  void firstPagesShown();
  // The pass failed; the panes are empty.
  void failed(const QString &message);

private:
  // Where the panes stand after a layout comes in: at the top, at the same share of their
  // length, or at the same offset (the full layout after its preview).
  enum class Keep { Top, Share, Offset };
  void install(std::shared_ptr<RenderLayout> layout, Keep keep, bool full);
  void fail(std::exception_ptr error);
  void paneShown();

  std::array<PagePane *, 2> m_panes;
  PageImages &m_images;
  ViewState &m_state;
  std::shared_ptr<const RenderLayout> m_layout;
  QTimer m_resize;
  int m_waitingPanes = 0;
  bool m_complete = true; // the full layout of the last pass is in
  // Last, so that it goes first: a pass still running is cancelled before the rest goes.
  TaskRunner m_tasks;
};

} // namespace tessaro
