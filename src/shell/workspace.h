// The workspace: the left pane, the gutter, the right pane and the change-list panel, each pane a
// 48 px head over its scroller; and the feedback for files dragged over it.
#pragma once

#include "nav/render_controller.h"
#include "nav/view_state.h"
#include "ui/drag_overlay.h"
#include "views/page_images.h"

#include <QWidget>

#include <array>
#include <functional>

namespace tessaro {

class IconButton;
class PagePane;
class PaneLinking;
class Surface;

inline constexpr int PANE_HEAD = 48;
inline constexpr int NARROW_WIDTH = 1180;
inline constexpr int GUTTER_WIDE = 64;
inline constexpr int GUTTER_NARROW = 48;
inline constexpr int PANEL_WIDE = 360;
inline constexpr int GUTTER_BUTTON = 28;
inline constexpr int GUTTER_BUTTON_NARROW = 23;

class Workspace : public QWidget {
  Q_OBJECT
public:
  explicit Workspace(QWidget *parent = nullptr);
  ~Workspace() override;

  QWidget *paneHead(int side) const { return m_heads[static_cast<size_t>(side)]; }
  QWidget *paneBody(int side) const;
  PagePane *pane(int side) const { return m_bodies[static_cast<size_t>(side)]; }
  ViewState &viewState() { return m_state; }
  PageImages &pageImages() { return m_images; }
  RenderController &renderer() { return m_renderer; }
  PaneLinking &linking() { return *m_linking; }
  const PaneLinking &linking() const { return *m_linking; }
  QWidget *gutter() const;
  QWidget *gutterHead() const;
  QWidget *panel() const;
  // The panel column's width for a window width (the panel toggle's marks); by default the
  // panel shows in wide windows only.
  void setPanelColumn(std::function<int(int windowWidth)> column);
  // Lays the columns out again (the panel was shown or hidden).
  void layOut();
  IconButton *invertButton() const { return m_invert; }
  DragOverlay *dragOverlay() const { return m_overlay; }

  // The pane a single dropped file would replace: the one under `pos`, else the side of the
  // gutter's middle that `pos` lies on.
  int dropSide(const QPoint &pos) const;
  // The feedback for `count` files dragged to `pos`.
  void showDrag(int count, const QPoint &pos);
  void clearDrag() { m_overlay->clear(); }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QRect paneRect(int side) const;

  ViewState m_state;
  PageImages m_images;
  std::array<QWidget *, 2> m_heads;
  std::array<PagePane *, 2> m_bodies;
  RenderController m_renderer;
  Surface *m_gutter;
  Surface *m_gutterHead;
  Surface *m_panel;
  IconButton *m_invert;
  DragOverlay *m_overlay;
  std::function<int(int)> m_panelColumn;
  PaneLinking *m_linking;
};

} // namespace tessaro
