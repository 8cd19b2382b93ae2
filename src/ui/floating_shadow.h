// The soft shadow under a floating surface (a menu, a hint) that takes the pointer only within
// its own rectangle: the shadow is a sibling below it that never takes the pointer.
#pragma once

#include <QPixmap>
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
  // What the cached picture was drawn for; a change in any of them redraws it.
  struct Key {
    QSize size;
    qreal devicePixelRatio = 0;
    bool dark = false;
    bool operator==(const Key &) const = default;
  };

  int m_radius;
  Key m_key;
  QPixmap m_picture;
};

// The shadow for a widget of `size` around its surface, drawn once at `devicePixelRatio` so
// repaints (every scroll frame under a floating hint) only copy it.
QPixmap floatingShadowPicture(QSize size, qreal devicePixelRatio, int radius, bool dark);

} // namespace tessaro
