// The toast: one short message at the bottom of the window, above everything else, for 4.2 s.
#pragma once

#include <QTimer>
#include <QWidget>

namespace tessaro {

inline constexpr int TOAST_MS = 4200;

class Toast : public QWidget {
  Q_OBJECT
public:
  explicit Toast(QWidget *window);

  // Replaces any toast at once; hides 4,200 ms after the last call.
  void toast(const QString &message);
  const QString &message() const { return m_message; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void place();
  QString m_message;
  QTimer m_timer;
};

} // namespace tessaro
