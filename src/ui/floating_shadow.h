// The soft shadow under a floating surface (a menu, a hint) that takes the pointer only within
// its own rectangle: the shadow is a sibling below it that never takes the pointer.
#pragma once

#include <QWidget>

namespace tessaro {

class FloatingShadow : public QWidget {
public:
  FloatingShadow(QWidget *window, int radius);

  // Shows the shadow around `surface` (window coordinates), just below `above`.
  void follow(const QRect &surface, QWidget *above);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int m_radius;
};

} // namespace tessaro
