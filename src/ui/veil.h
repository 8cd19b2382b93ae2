// A layer over the whole window that dims and blurs what lies behind it and takes the pointer,
// so nothing below can be clicked while it shows. The busy veil and the dialog are veils.
#pragma once

#include <QImage>
#include <QWidget>

namespace tessaro {

class Veil : public QWidget {
  Q_OBJECT
public:
  explicit Veil(QWidget *window);

  // Shows the veil over the window's current content; the backdrop is taken before showing.
  void cover();
  bool isCovering() const { return isVisible(); }

protected:
  // True while the backdrop is being taken: subclasses paint nothing then.
  bool grabbing() const { return m_grabbing; }
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void takeBackdrop();
  QImage m_backdrop;
  bool m_grabbing = false;
};

} // namespace tessaro
