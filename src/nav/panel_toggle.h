// Showing and hiding the change panel. The wide layout (windows of 1,181 px or more) shows the
// panel unless it is marked hidden; the narrow one hides it unless it is marked shown. The two
// marks are independent and survive changes of the window's width.
#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace tessaro {

inline constexpr int WIDE_LAYOUT = 1181; // the narrowest window of the wide layout
inline constexpr int PANEL_COLUMN_WIDE = 360;
inline constexpr int PANEL_COLUMN_NARROW = 320;

struct PanelMarks {
  bool noPanel = false;   // read by the wide layout only
  bool showPanel = false; // read by the narrow layout only
};

bool panelVisible(const PanelMarks &marks, int windowWidth);
// Sets the mark of the layout in force for `show`.
void setPanel(PanelMarks &marks, bool show, int windowWidth);
// The panel's column: 360 px (wide) or 320 px (narrow) while shown, else 0.
int panelColumn(const PanelMarks &marks, int windowWidth);

// The marks of one window and its panel button, which is pressed exactly while the panel shows.
class PanelSwitch : public QObject {
  Q_OBJECT
public:
  PanelSwitch(QWidget *window, QAbstractButton *button, QObject *parent = nullptr);

  void setPanel(bool show);
  bool visible() const;
  int column() const;
  const PanelMarks &marks() const { return m_marks; }

signals:
  // The panel's column changed: lay the workspace out and rescale the panes keeping their place.
  void changed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *m_window;
  QAbstractButton *m_button;
  PanelMarks m_marks;
  bool m_wide;
};

} // namespace tessaro
