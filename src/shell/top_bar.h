// The top bar: the brand button on the left; with the workspace the change navigation, the
// "Testo in comune" meter, the zoom, the panel toggle and the download menu; the theme button and
// the new comparison. Its empty parts are the window's drag region.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace tessaro {

class ChangePanel;
class DownloadMenu;
class IconButton;
class PillButton;
class SimilarityMeter;
class ViewState;

class TopBar : public QWidget {
  Q_OBJECT
public:
  explicit TopBar(QWidget *parent = nullptr);

  QAbstractButton *homeButton() const { return m_home; }
  IconButton *themeButton() const { return m_theme; }
  PillButton *newButton() const { return m_new; }
  IconButton *previousButton() const { return m_prev; }
  IconButton *nextButton() const { return m_next; }
  IconButton *zoomOutButton() const { return m_zoomOut; }
  QAbstractButton *zoomValueButton() const { return m_zoomVal; }
  IconButton *zoomInButton() const { return m_zoomIn; }
  IconButton *panelButton() const { return m_panel; }
  IconButton *downloadButton() const { return m_download; }
  SimilarityMeter *meter() const { return m_meter; }
  QWidget *counter() const { return m_counter; }
  DownloadMenu *downloadMenu() const;

  // The items shown with the workspace only.
  void setWorkspaceItemsShown(bool shown);
  // The width its controls take at their present forms, with the gaps and margins.
  int neededWidth() const;

  // The counter: `current` from 0 (-1 none) of `count` changes; both arrows off without any.
  void setCounter(int current, int count);
  // The zoom value in percent.
  void setZoom(double zoom);

  // Follows the view state (current change, zoom) and the panel's list of changes.
  void follow(ViewState &state, const ChangePanel &panel);

signals:
  // The Download menu is about to open, by its button or Control+P: its texts are due.
  void downloadMenuOpening();
  // A download chosen in the menu: "redline", "both", "0", "1" (PDF layouts) or "docx".
  void downloadRequested(const QString &kind);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  // Shorter forms as the width requires: 0 all in full; 1 narrower gaps, no separator and the
  // new comparison as an icon; 2 also the logo without the product name.
  void setCompact(int level);
  void fitToWidth();

  // Where the window drag stands: none, pressed on the bar, or moved by us because the platform
  // cannot move the window itself.
  enum class Drag { None, Pressed, ByHand };
  Drag m_drag = Drag::None;
  QPointF m_pressAt;   // global position of the press
  QPoint m_grabOffset; // the pointer's place on the window frame while moved by hand

  QAbstractButton *m_home;
  QWidget *m_nav;
  IconButton *m_prev;
  QWidget *m_counter;
  IconButton *m_next;
  SimilarityMeter *m_meter;
  QWidget *m_sep;
  QWidget *m_zoom;
  IconButton *m_zoomOut;
  QAbstractButton *m_zoomVal;
  IconButton *m_zoomIn;
  IconButton *m_panel;
  IconButton *m_download;
  IconButton *m_theme;
  PillButton *m_new;
  std::vector<QWidget *> m_workspaceItems;
  QHBoxLayout *m_row;
  int m_compact = 0;
  mutable DownloadMenu *m_menu = nullptr;
};

// Maximises the window, or restores it when it is maximised.
void toggleMaximized(QWidget *window);

} // namespace tessaro
