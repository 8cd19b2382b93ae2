// The busy veil: a spinner and a line of text over the dimmed window while a long step runs.
#pragma once

#include "ui/veil.h"

#include <QTimer>

namespace tessaro {

class BusyVeil : public Veil {
  Q_OBJECT
public:
  explicit BusyVeil(QWidget *window);

  // Shows or hides the veil; a non-empty `text` replaces the text shown.
  void busy(bool on, const QString &text = {});
  const QString &text() const { return m_text; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  QTimer m_spin;
  int m_angle = 0;
};

} // namespace tessaro
