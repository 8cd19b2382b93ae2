/*
 * Draws a progress bar in its own style: an optional label, a short rounded track with its filled
 * share, and the percentage. The similarity is rounded once, and the number, fill, colour,
 * accessible name and progress value all come from that result. The size hint and the painting lay
 * out the same parts from the same constants and fonts, so the two must change together.
 */
#include "nav/meter.h"

#include "core/strings.h"
#include "ui/fonts.h"

#include <QPainter>

#include <cmath>

namespace tessaro {
namespace {

constexpr int BAR_W = 54;
constexpr int BAR_H = 6;
constexpr int GAP = 8;
constexpr double LABEL_PX = 12.5;

QString label() { return tx(QStringLiteral("Text in common")); }
QString pctText(int pct) { return QString::number(pct) + QLatin1Char('%'); }

} // namespace

int similarityPercent(double sim) {
  // Clamped before rounding, so values outside 0 to 1 give 0 or 100. Rounding goes to the nearest:
  // 0.696 gives 70 and so already takes the colour of the top range.
  return static_cast<int>(std::lround(std::clamp(sim, 0.0, 1.0) * 100));
}

Token meterColor(int pct) {
  if (pct < 40) {
    return Token::Old;
  }
  return pct < 70 ? Token::Move : Token::New;
}

SimilarityMeter::SimilarityMeter(QWidget *parent) : QProgressBar(parent) {
  setObjectName(QStringLiteral("sim"));
  setRange(0, 100);
  setFocusPolicy(Qt::NoFocus);
  setSimilarity(1);
  // Colours are looked up at each paint, so a repaint is enough after a theme change.
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void SimilarityMeter::setSimilarity(double sim) {
  m_pct = similarityPercent(sim);
  setValue(m_pct);
  setAccessibleName(label() + QLatin1Char(' ') + pctText(m_pct));
  updateGeometry();
  update();
}

void SimilarityMeter::setLabelShown(bool shown) {
  if (shown != m_labelShown) {
    m_labelShown = shown;
    updateGeometry();
    update();
  }
}

QSize SimilarityMeter::sizeHint() const {
  const QFontMetrics label(uiFont(LABEL_PX));
  const QFontMetrics number(uiFont(LABEL_PX, 700));
  const int labelW = m_labelShown ? label.horizontalAdvance(tessaro::label()) + GAP : 0;
  // Measured for the widest number, so the meter keeps its width as the percentage changes.
  return {labelW + BAR_W + GAP + number.horizontalAdvance(QStringLiteral("100%")), 24};
}

void SimilarityMeter::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont labelFont = uiFont(LABEL_PX);
  const QFontMetricsF fm(labelFont);
  // Centres the text by its ascent and descent: height 24, ascent 12 and descent 4 give a baseline
  // of 16, with the text from 4 to 20.
  const double base = (height() + fm.ascent() - fm.descent()) / 2.0;
  double x = 0;
  if (m_labelShown) {
    p.setFont(labelFont);
    p.setPen(tok(Token::Muted));
    p.drawText(QPointF(x, base), label());
    x += fm.horizontalAdvance(label()) + GAP;
  }
  const QRectF track(x, (height() - BAR_H) / 2.0, BAR_W, BAR_H);
  p.setPen(Qt::NoPen);
  p.setBrush(tok(Token::Chrome2));
  p.drawRoundedRect(track, BAR_H / 2.0, BAR_H / 2.0);
  if (m_pct > 0) {
    p.setBrush(tok(meterColor(m_pct)));
    p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(BAR_W * m_pct / 100.0, BAR_H)), BAR_H / 2.0,
                      BAR_H / 2.0);
  }
  x += BAR_W + GAP;
  p.setFont(uiFont(LABEL_PX, 700));
  p.setPen(tok(Token::Ink));
  p.drawText(QPointF(x, base), pctText(m_pct));
}

} // namespace tessaro
