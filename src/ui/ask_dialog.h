// The two-button dialog on a veil: a title, a text, an optional meter, a declining button on the
// left and the confirming, primary one on the right. Escape declines.
#pragma once

#include "ui/veil.h"

#include <functional>
#include <optional>

namespace tessaro {

class PillButton;

inline constexpr int METER_MIN_PCT = 2;

class AskDialog : public Veil {
  Q_OBJECT
public:
  explicit AskDialog(QWidget *window);

  // Shows the dialog; `answer` gets true from the confirming button, false from the declining one
  // or Escape. A dialog still open is replaced, and its answer is never given.
  void ask(const QString &title, const QString &text, const QString &ok, const QString &cancel,
           std::optional<int> pct, std::function<void(bool)> answer);
  bool isShowing() const { return isVisible(); }

  PillButton *confirmButton() const { return m_go; }
  PillButton *declineButton() const { return m_change; }
  const QString &title() const { return m_title; }
  const QString &text() const { return m_text; }
  // The meter's filled share of its track (at least 2 %), none when the meter is hidden.
  std::optional<double> meterFill() const;
  // The card's rectangle in the dialog's coordinates.
  QRectF card() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void finish(bool answer);
  void place();
  double textHeight(double width) const;

  QString m_title;
  QString m_text;
  std::optional<int> m_pct;
  std::function<void(bool)> m_answer;
  PillButton *m_change;
  PillButton *m_go;
};

} // namespace tessaro
