// The one-time explanation of the tracked-revisions selector: a bubble under the selector with an
// arrow pointing at it. Once dismissed (its button, a press anywhere outside it, Escape) the
// dismissal is stored and it never shows again.
#pragma once

#include <QPointer>
#include <QWidget>

class QSettings;

namespace tessaro {

class FloatingShadow;
class PillButton;

inline const QString REVISIONS_HINT_KEY = QStringLiteral("tessaro-revisions-hint");

class RevisionsHint : public QWidget {
  Q_OBJECT
public:
  RevisionsHint(QWidget *window, QSettings &store);

  // Shows the hint under `anchor` unless it was dismissed before or there is no anchor.
  void showHint(QWidget *anchor);
  // Places it under its anchor; invisible (still open) while the anchor has no size on screen.
  void place();
  // Hides it and stores the dismissal.
  void closeHint();
  bool isOpen() const { return m_open; }
  // The arrow's distance from the bubble's left edge.
  int arrowX() const { return m_arrowX; }
  QRect bubbleGeometry() const; // in window coordinates
  PillButton *button() const { return m_button; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void watch(QWidget *anchor);
  int bubbleWidth() const;
  int bubbleHeight(int width) const;

  QSettings &m_store;
  QPointer<QWidget> m_anchor;
  std::vector<QPointer<QWidget>> m_watched;
  FloatingShadow *m_shadow;
  PillButton *m_button;
  bool m_open = false;
  int m_arrowX = 0;
  double m_rise = 0; // the 4 px the bubble moves down while it comes in
};

} // namespace tessaro
