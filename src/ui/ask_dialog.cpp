/*
 * Puts a two-way question on a card over the window and hands the reply to a callback. ask()
 * stores the texts, the optional percentage and the callback, then shows the veil; clicks, Enter
 * and Escape end in finish(), which hides it and runs the callback. Only the two buttons are child
 * widgets, the rest is painted. card() is worked out afresh from the current texts and size, and
 * both place() and paintEvent() start from it, which keeps buttons and painting aligned.
 */
#include "ui/ask_dialog.h"

#include "ui/backdrop.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr double CARD_W = 460;
constexpr double PAD = 28;
constexpr double TITLE_PX = 27;
constexpr double TEXT_PX = 14.5;
constexpr double METER_H = 8;
constexpr double CARD_RADIUS = 16;

QFont textFont() { return uiFont(TEXT_PX); }

// Lays out `text` into `width` with a line height of 1.5; returns the height used.
double layoutText(QTextLayout &layout, double width) {
  // Lines of 14.5 px text sit 21.75 px apart, so three lines take 65.25 px whatever the font's own
  // height.
  const double lineH = TEXT_PX * 1.5;
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  // Half the spare height goes above the glyphs, which centres them in their slot.
  const double lead = (lineH - QFontMetricsF(layout.font()).height()) / 2;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + lead));
    y += lineH;
  }
  layout.endLayout();
  return y;
}

} // namespace

AskDialog::AskDialog(QWidget *window)
    : Veil(window), m_change(new PillButton(QString(), false, this)),
      m_go(new PillButton(QString(), true, this)) {
  setObjectName(QStringLiteral("dlg"));
  m_change->setObjectName(QStringLiteral("dlgChange"));
  m_go->setObjectName(QStringLiteral("dlgGo"));
  connect(m_go, &QAbstractButton::clicked, this, [this] { finish(true); });
  connect(m_change, &QAbstractButton::clicked, this, [this] { finish(false); });
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void AskDialog::ask(const QString &title, const QString &text, const QString &ok,
                    const QString &cancel, std::optional<int> pct,
                    std::function<void(bool)> answer) {
  m_title = title;
  m_text = text;
  m_pct = pct;
  m_answer = std::move(answer);
  m_go->setText(ok);
  m_change->setText(cancel);
  cover();
  // Measures the labels and texts set above, so it has to come after them.
  place();
  m_go->setFocus(Qt::OtherFocusReason);
  update();
}

void AskDialog::finish(bool answer) {
  // Once hidden there is no question left, so a further click or key must not touch the focus or
  // the callback.
  if (!isVisible()) {
    return;
  }
  // Focus goes back to the window, not to whatever button follows in the focus chain.
  parentWidget()->setFocus(Qt::OtherFocusReason);
  hide();
  // Detached before it runs, so an answer that opens another dialog keeps that one's answer.
  std::function<void(bool)> done = std::move(m_answer);
  m_answer = nullptr;
  if (done) {
    done(answer);
  }
}

void AskDialog::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    finish(false);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter follows the focus: it declines only while the declining button holds it, and confirms
    // otherwise.
    auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
    (focused == m_change ? m_change : m_go)->click();
    return;
  }
  Veil::keyPressEvent(event);
}

// Uses the same layout routine as paintEvent(), so the height reserved is the height drawn.
double AskDialog::textHeight(double width) const {
  QTextLayout layout(m_text, textFont());
  return layoutText(layout, width);
}

std::optional<double> AskDialog::meterFill() const {
  if (!m_pct) {
    return std::nullopt;
  }
  // Small values still show a sliver: 0 gives 0.02, 45 gives 0.45, and 130 is held at 1.0.
  return std::clamp(std::max(METER_MIN_PCT, *m_pct), 0, 100) / 100.0;
}

// The width is 460 px, or 90 % of a narrow veil: 400 px gives a card of 360 px with text 304 px
// wide. The height adds up the parts in the order paintEvent() draws them, so a changed gap has to
// change in both.
QRectF AskDialog::card() const {
  const double w = std::min(CARD_W, width() * 0.9);
  const double inner = w - 2 * PAD;
  const double titleH = QFontMetricsF(displayFont(TITLE_PX)).height();
  double h = PAD + titleH + 8 + textHeight(inner);
  if (m_pct) {
    h += 18 + 20;
  }
  h += 26 + 34 + PAD;
  return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void AskDialog::place() {
  const QRectF c = card();
  const QSize go = m_go->sizeHint();
  const QSize change = m_change->sizeHint();
  // Matches the end of the sum in card(): a 34 px button row above the bottom padding.
  const double y = c.bottom() - PAD - 34;
  m_go->setGeometry(static_cast<int>(c.right() - PAD - go.width()), static_cast<int>(y), go.width(),
                    34);
  m_change->setGeometry(static_cast<int>(c.right() - PAD - go.width() - 10 - change.width()),
                        static_cast<int>(y), change.width(), 34);
}

void AskDialog::resizeEvent(QResizeEvent *event) {
  Veil::resizeEvent(event);
  place();
}

void AskDialog::paintEvent(QPaintEvent *event) {
  Veil::paintEvent(event);
  if (grabbing()) {
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  const QRectF c = card();
  paintSoftShadow(p, c, CARD_RADIUS, t.isDark());
  p.setPen(QPen(t.color(Token::Line), 1));
  p.setBrush(t.color(Token::Chrome));
  p.drawRoundedRect(c.adjusted(0.5, 0.5, -0.5, -0.5), CARD_RADIUS, CARD_RADIUS);

  const double inner = c.width() - 2 * PAD;
  double y = c.top() + PAD;
  const QFont title = displayFont(TITLE_PX);
  const QFontMetricsF tfm(title);
  p.setFont(title);
  p.setPen(t.color(Token::Ink));
  p.drawText(QPointF(c.left() + PAD, y + tfm.ascent()),
             tfm.elidedText(m_title, Qt::ElideRight, inner));
  y += tfm.height() + 8;

  QTextLayout layout(m_text, textFont());
  const double textH = layoutText(layout, inner);
  p.setPen(t.color(Token::Muted));
  layout.draw(&p, QPointF(c.left() + PAD, y));
  y += textH;

  if (m_pct) {
    y += 18;
    const QFont pctFont = uiFont(15, 700);
    const QString pctText = QString::number(*m_pct) + QLatin1Char('%');
    // Room for three digits, so the track keeps the same length at 5 % and at 100 %.
    const double pctW = QFontMetricsF(pctFont).horizontalAdvance(QStringLiteral("100%"));
    const QRectF track(c.left() + PAD, y + (20 - METER_H) / 2, inner - pctW - 12, METER_H);
    p.setPen(Qt::NoPen);
    p.setBrush(t.color(Token::Chrome2));
    p.drawRoundedRect(track, METER_H / 2, METER_H / 2);
    // m_pct is set here, so meterFill() holds a value. The label keeps the raw number: 0 reads 0%
    // beside a bar filled by 2 %.
    const double share = *meterFill();
    p.setBrush(t.color(Token::Old));
    p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * share, METER_H)), METER_H / 2,
                      METER_H / 2);
    p.setFont(pctFont);
    p.setPen(t.color(Token::Ink));
    p.drawText(QRectF(track.right() + 12, y, pctW, 20), Qt::AlignVCenter | Qt::AlignRight, pctText);
  }
}

} // namespace tessaro
