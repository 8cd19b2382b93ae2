// The busy veil: a spinner and a line of text over the dimmed window while a long step runs.
#pragma once

#include "ui/veil.h"

#include <QTimer>

#include <functional>

namespace tessaro {

class PillButton;

class BusyVeil : public Veil {
  Q_OBJECT
public:
  explicit BusyVeil(QWidget *window);

  // Shows or hides the veil; a non-empty `text` replaces the text shown. Hiding it takes away
  // the stop button.
  void busy(bool on, const QString &text = {});
  // Shows the veil with `text` and a button `label` under it that calls `stop`; a veil already
  // showing only changes its text.
  void progress(const QString &text, const QString &label, std::function<void()> stop);
  PillButton *stopButton() const { return m_stopButton; }
  const QString &text() const { return m_text; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void placeStop();

  QString m_text;
  std::function<void()> m_stop;
  PillButton *m_stopButton = nullptr;
  QTimer m_spin;
  int m_angle = 0;
};

} // namespace tessaro
