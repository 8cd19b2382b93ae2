// The small observable state of the workspace that the panes, the gutter, the rulers, the change
// list and the toolbar follow: they read it and listen to its signals instead of writing each
// other's fields.
#pragma once

#include <QObject>

#include <QString>

namespace tessaro {

class ViewState : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  int current() const { return m_current; }    // index into the list of changes shown, -1 none
  int hovered() const { return m_hovered; }    // hunk id under the pointer, -1 none
  double zoomMul() const { return m_zoomMul; } // the user's factor over fit-to-width
  double zoom() const { return m_zoom; }       // the scale both columns are drawn at
  bool sync() const { return m_sync; }
  const QString &filter() const { return m_filter; } // "all", "add", "del", "mod", "move"

  void setCurrent(int index);
  void setHovered(int hunk);
  void setZoomMul(double mul);
  void setZoom(double zoom);
  void setSync(bool on);
  void setFilter(const QString &filter);

signals:
  void currentChanged(int index);
  void hoveredChanged(int hunk);
  void zoomMulChanged(double mul);
  void zoomChanged(double zoom);
  void syncChanged(bool on);
  void filterChanged(const QString &filter);

private:
  int m_current = -1;
  int m_hovered = -1;
  double m_zoomMul = 1;
  double m_zoom = 1;
  bool m_sync = true;
  QString m_filter = QStringLiteral("all");
};

} // namespace tessaro
