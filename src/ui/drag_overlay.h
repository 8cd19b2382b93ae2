// The feedback for files dragged over an open comparison: "two" and "many" cover the whole
// workspace, "pane" marks the pane that one file would replace. It never takes the pointer.
#pragma once

#include <QImage>
#include <QWidget>

namespace tessaro {

enum class DropMark { None, Two, Many, Pane };

class DragOverlay : public QWidget {
  Q_OBJECT
public:
  explicit DragOverlay(QWidget *workspace);

  // `pane` is the marked pane's area below its head, in the workspace's coordinates.
  void showMark(DropMark mark, const QRect &pane = {});
  void clear() { showMark(DropMark::None); }
  DropMark mark() const { return m_mark; }
  const QRect &paneArea() const { return m_pane; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  DropMark m_mark = DropMark::None;
  QRect m_pane;
  QImage m_backdrop;
  bool m_grabbing = false;
};

} // namespace tessaro
