// The toast: one short message at the bottom of the window, above everything else, for 4.2 s.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace tessaro {

class PillButton;

inline constexpr int TOAST_MS = 4200;

class Toast : public QWidget {
  Q_OBJECT
public:
  // `shownMs`: how long a toast stays; TOAST_MS but in tests.
  explicit Toast(QWidget *window, int shownMs = TOAST_MS);

  // Replaces any toast at once; hides 4,200 ms after the last call (the pointer resting on it
  // holds it). With `actionText`, a button after the message runs `action` and closes the toast.
  void toast(const QString &message, const QString &actionText = {},
             std::function<void()> action = {});
  const QString &message() const { return m_message; }
  PillButton *actionButton() const { return m_button; } // shown only with an action
  // Milliseconds before the toast hides; 0 when none is counting down.
  int msLeft() const { return m_timer.isActive() ? m_timer.remainingTime() : 0; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void place();
  QRectF textRect() const;
  QString m_message;
  QTimer m_timer;
  PillButton *m_button;
  std::function<void()> m_action;
};

} // namespace tessaro
