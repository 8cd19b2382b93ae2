// The "Testo in comune" meter of the top bar: a label, a small bar filled to the share of text the
// two sides have in common, and the percentage.
#pragma once

#include "ui/theme.h"

#include <QProgressBar>

namespace tessaro {

// The similarity as a whole percentage, and the colour of its bar: old below 40, move below 70,
// new from 70 (the colour follows the rounded percentage).
int similarityPercent(double sim);
Token meterColor(int pct);

class SimilarityMeter : public QProgressBar {
  Q_OBJECT
public:
  explicit SimilarityMeter(QWidget *parent = nullptr);

  void setSimilarity(double sim);
  int percent() const { return m_pct; }
  // The label is left out in narrow windows.
  void setLabelShown(bool shown);
  bool labelShown() const { return m_labelShown; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int m_pct = 0;
  bool m_labelShown = true;
};

} // namespace tessaro
