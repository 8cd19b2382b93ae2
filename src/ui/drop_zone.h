// One drop zone of the landing screen: the side tag, and either the invitation to drop or pick a
// file, or the card of the file it holds. Clicking it asks for a file; files dropped on it go to
// the intake.
#pragma once

#include "ui/file_intake.h"

#include <QWidget>

namespace tessaro {

class DropZone : public QWidget {
  Q_OBJECT
public:
  // `side` 0 is the left zone (original), 1 the right one (new version).
  DropZone(int side, const RunState &state, QWidget *parent = nullptr);

  int side() const { return m_side; }
  bool isFilled() const { return m_state.pendingFile(m_side).has_value(); }
  bool isOver() const { return m_over; }
  // The zone as drawn, inside the widget's room to grow while files are dragged over it.
  QRectF zoneRect() const;

signals:
  void picked(int side);
  void dropped(const QList<FileRef> &files, int side);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void paintEmpty(QPainter &p, const QRectF &zone) const;
  void paintCard(QPainter &p, const QRectF &zone, const FileRef &file) const;

  int m_side;
  const RunState &m_state; // its slot is read at each paint
  bool m_over = false;
};

// Outer room each zone keeps around its drawing so that it can grow to 101 %.
inline constexpr int ZONE_ROOM = 4;
inline constexpr int ZONE_MIN_H = 260;

} // namespace tessaro
