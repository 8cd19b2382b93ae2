/*
 * Shows a centred card with a turning spinner and a line of text over the window, with an optional
 * stop button below. busy() raises or removes it and runs the spinner's timer; progress() adds the
 * button and goes through busy() only when the veil isn't up yet. The card is painted but the
 * button is a child widget, so placeStop() must agree with the card's height.
 */
#include "ui/busy_veil.h"

#include "ui/backdrop.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QPainter>

namespace tessaro {

BusyVeil::BusyVeil(QWidget *window) : Veil(window) {
  setObjectName(QStringLiteral("busy"));
  m_spin.setInterval(16);
  connect(&m_spin, &QTimer::timeout, this, [this] {
    // 6 degrees every 16 ms makes 60 steps a turn, a little under a second.
    m_angle = (m_angle + 6) % 360;
    update();
  });
  m_stopButton = new PillButton(QString(), false, this);
  m_stopButton->hide();
  connect(m_stopButton, &QAbstractButton::clicked, this, [this] {
    // Moved into a local first: stop() may lead to busy(false), which clears m_stop, and the
    // running function must outlive that.
    if (auto stop = std::move(m_stop)) {
      stop();
    }
  });
}

void BusyVeil::progress(const QString &text, const QString &label, std::function<void()> stop) {
  m_stop = std::move(stop);
  m_stopButton->setText(label);
  m_stopButton->adjustSize();
  m_stopButton->show();
  placeStop();
  if (isCovering()) {
    m_text = text;
    update();
  } else {
    busy(true, text);
  }
}

void BusyVeil::placeStop() {
  const QSize s = m_stopButton->sizeHint();
  // 30 is half the card's 60 px height and 16 the gap: at a height of 900 the card ends at 480 and
  // the button starts at 496.
  m_stopButton->setGeometry((width() - s.width()) / 2, height() / 2 + 30 + 16, s.width(),
                            s.height());
}

void BusyVeil::resizeEvent(QResizeEvent *event) {
  Veil::resizeEvent(event);
  placeStop();
}

void BusyVeil::busy(bool on, const QString &text) {
  if (!text.isEmpty()) {
    m_text = text;
    update();
  }
  if (on) {
    cover();
    m_spin.start();
  } else {
    m_spin.stop();
    m_stop = nullptr;
    m_stopButton->hide();
    hide();
  }
}

void BusyVeil::paintEvent(QPaintEvent *event) {
  Veil::paintEvent(event);
  if (grabbing()) {
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  const QFont font = uiFont(14.5, 500);
  const QFontMetricsF fm(font);
  const double spinner = 22;
  const double textW = std::min(fm.horizontalAdvance(m_text), width() * 0.7);
  const QSizeF card(22 + spinner + 14 + textW + 24, 60);
  const QRectF box(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
  paintSoftShadow(p, box, 14, t.isDark());
  p.setPen(QPen(t.color(Token::Line), 1));
  p.setBrush(t.color(Token::Chrome));
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

  const QRectF ring(box.left() + 22, box.center().y() - spinner / 2, spinner, spinner);
  p.setPen(QPen(t.color(Token::Line), 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(ring.adjusted(1.25, 1.25, -1.25, -1.25));
  QPen arc(t.color(Token::Focus), 2.5);
  arc.setCapStyle(Qt::RoundCap);
  p.setPen(arc);
  // Qt counts arcs in sixteenths of a degree, counterclockwise, so the minus sign makes this 100
  // degree arc turn clockwise.
  p.drawArc(ring.adjusted(1.25, 1.25, -1.25, -1.25), -m_angle * 16, 100 * 16);

  p.setPen(t.color(Token::Ink));
  p.setFont(font);
  // The spare pixels here and in the elision width keep rounding from cutting text that fits.
  const QRectF textBox(ring.right() + 14, box.top(), textW + 2, box.height());
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
             fm.elidedText(m_text, Qt::ElideRight, textW + 1));
}

} // namespace tessaro
