// The ruler along a pane's right edge: one tick per change with content in that pane and a box
// for the visible stretch. Only the ticks take the pointer.
#pragma once

#include "nav/ribbons.h"

#include <QPixmap>
#include <QWidget>

namespace tessaro {

inline constexpr int RULER_WIDTH = 10;

class RulerView : public QWidget {
  Q_OBJECT
public:
  explicit RulerView(QWidget *parent = nullptr);

  void setTicks(std::vector<Tick> ticks);
  // The visible stretch: top and height on the track.
  void setViewport(double top, double height);
  // Lights the ticks of these hunks.
  void setLit(int h, int partner);

signals:
  void tickHovered(int h); // -1 when the pointer leaves every tick
  void tickClicked(int h);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  int tickAt(double y) const;
  void paintTicks(QPainter &painter) const;
  QRectF viewportRect() const;
  void redrawTicks();

  std::vector<Tick> m_ticks;
  double m_viewTop = 0, m_viewHeight = 0;
  int m_lit = -1, m_litPartner = -1;
  int m_hovered = -1;
  QPixmap m_ticksDrawn; // null when the ticks are to be drawn again
};

} // namespace tessaro
