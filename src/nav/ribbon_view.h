// The drawing surface across the gutter: one band per change, redrawn at most once per frame.
#pragma once

#include "nav/ribbons.h"

#include <QWidget>

#include <functional>

namespace tessaro {

class RibbonView : public QWidget {
  Q_OBJECT
public:
  // `bands` is asked for the bands at every drawing, with the surface's height.
  explicit RibbonView(std::function<std::vector<Band>(double height)> bands,
                      QWidget *parent = nullptr);

  // The hovered band's hunk, for the fading of the others.
  void setHovering(bool on);

signals:
  void bandHovered(int h); // -1 when the pointer leaves every band
  void bandClicked(int h);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  int bandAt(const QPointF &pos) const;

  std::function<std::vector<Band>(double)> m_bands;
  std::vector<Band> m_drawn;
  bool m_hovering = false;
};

} // namespace tessaro
