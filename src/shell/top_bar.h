// The top bar: the brand button on the left, the workspace's controls, the theme button. Its
// empty parts are the window's drag region.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace tessaro {

class IconButton;
class PillButton;

class TopBar : public QWidget {
  Q_OBJECT
public:
  explicit TopBar(QWidget *parent = nullptr);

  QAbstractButton *homeButton() const { return m_home; }
  IconButton *themeButton() const { return m_theme; }
  PillButton *newButton() const { return m_new; }

  // The items shown with the workspace only.
  void setWorkspaceItemsShown(bool shown);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  // Where the window drag stands: none, pressed on the bar, or moved by us because the platform
  // cannot move the window itself.
  enum class Drag { None, Pressed, ByHand };
  Drag m_drag = Drag::None;
  QPointF m_pressAt;   // global position of the press
  QPoint m_grabOffset; // the pointer's place on the window frame while moved by hand

  QAbstractButton *m_home;
  IconButton *m_theme;
  PillButton *m_new;
  std::vector<QWidget *> m_workspaceItems;
};

// Maximises the window, or restores it when it is maximised.
void toggleMaximized(QWidget *window);

} // namespace tessaro
