/*
 * Shows a short message in a bubble near the bottom of its window for a set time. toast() stores
 * the text, starts the timer, then places and shows the widget; a second call replaces the message
 * and starts the time again. No laid-out text is kept: place() measures it to size the bubble, and
 * textRect() and paintEvent() lay it out again, with layoutLines() as the shared rule for breaking
 * and spacing. An event filter on the window moves the bubble on resize.
 */
#include "ui/toast.h"

#include "ui/backdrop.h"
#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr int MAX_W = 560;
constexpr int BOTTOM = 26;
constexpr int PAD_X = 18;
constexpr int PAD_Y = 11;
constexpr int SHADOW = 24; // room around the bubble for its shadow
constexpr double TEXT_PX = 14;
constexpr double LINE_H = 20;
constexpr int ACTION_GAP = 14; // between the message and its button

QFont toastFont() { return uiFont(TEXT_PX, 500); }

// Lines of `text` within `width`, centred; returns the used width and height.
QSizeF layoutLines(QTextLayout &layout, double width) {
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  double used = 0;
  // Half the spare height goes above the text: a font 17 high in a 20 px line starts 1.5 down.
  const double lead = (LINE_H - QFontMetricsF(layout.font()).height()) / 2;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + lead));
    used = std::max(used, line.naturalTextWidth());
    y += LINE_H;
  }
  layout.endLayout();
  return {used, y};
}

} // namespace

Toast::Toast(QWidget *window, int shownMs)
    : QWidget(window), m_button(new PillButton({}, false, this)) {
  setObjectName(QStringLiteral("toast"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  m_button->hide();
  connect(m_button, &QAbstractButton::clicked, this, [this] {
    hide();
    if (m_action) {
      m_action();
    }
  });
  m_timer.setSingleShot(true);
  m_timer.setInterval(shownMs);
  connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  window->installEventFilter(this);
}

void Toast::toast(const QString &message, const QString &actionText,
                  std::function<void()> action) {
  m_message = message;
  m_action = std::move(action);
  // Tests the member because `action` has been moved from by now. Text without a callback, or a
  // callback without text, gives a plain toast.
  const bool withAction = !actionText.isEmpty() && m_action;
  // Only a toast with a button takes the pointer.
  setAttribute(Qt::WA_TransparentForMouseEvents, !withAction);
  m_button->setText(actionText);
  m_button->setVisible(withAction);
  m_timer.start();
  place();
  show();
  raise();
  // A new message of the same size leaves the geometry unchanged, so the repaint has to be asked
  // for.
  update();
}

void Toast::place() {
  const QWidget *w = parentWidget();
  const int buttonW = m_button->isVisible() ? m_button->sizeHint().width() + ACTION_GAP : 0;
  // Without a button, a window 1000 wide allows 560 - 36 = 524 for the text, and one 500 wide
  // allows 450 - 36 = 414.
  const double maxText = std::min<double>(MAX_W, w->width() * 0.9) - 2 * PAD_X - buttonW;
  QTextLayout layout(m_message, toastFont());
  const QSizeF used = layoutLines(layout, std::max(40.0, maxText));
  // Rounded up, so that laying the text out again at this width does not break a line that fitted
  // here; 100.3 becomes 101.
  const int textW = static_cast<int>(std::ceil(used.width()));
  const int bubbleW = textW + buttonW + 2 * PAD_X;
  const int bubbleH = std::max(static_cast<int>(std::ceil(used.height())),
                               buttonW > 0 ? m_button->sizeHint().height() : 0) +
                      2 * PAD_Y;
  // The widget reaches SHADOW beyond the bubble on each side: in a window 700 high, a bubble 42
  // high has its top at 632 and the widget at 608.
  setGeometry((w->width() - bubbleW) / 2 - SHADOW, w->height() - BOTTOM - bubbleH - SHADOW,
              bubbleW + 2 * SHADOW, bubbleH + 2 * SHADOW);
  if (buttonW > 0) {
    const QSize b = m_button->sizeHint();
    m_button->setGeometry(SHADOW + PAD_X + textW + ACTION_GAP, SHADOW + (bubbleH - b.height()) / 2,
                          b.width(), b.height());
  }
}

QRectF Toast::textRect() const {
  const QRectF bubble = QRectF(rect()).adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
  const double buttonW = m_button->isVisible() ? m_button->width() + ACTION_GAP : 0;
  QTextLayout layout(m_message, toastFont());
  const double textH = layoutLines(layout, bubble.width() - 2 * PAD_X - buttonW).height();
  return {bubble.left() + PAD_X, bubble.top() + (bubble.height() - textH) / 2,
          bubble.width() - 2 * PAD_X - buttonW, textH};
}

void Toast::enterEvent(QEnterEvent *event) {
  m_timer.stop(); // held while the pointer is on its button
  QWidget::enterEvent(event);
}

void Toast::leaveEvent(QEvent *event) {
  // A hidden toast needs no timer; a visible one gets the full time again, not what was left.
  if (isVisible()) {
    m_timer.start();
  }
  QWidget::leaveEvent(event);
}

bool Toast::eventFilter(QObject *watched, QEvent *event) {
  // A hidden toast can skip this, as toast() calls place() before showing it. The event is passed
  // on either way.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  const QRectF bubble = QRectF(rect()).adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
  paintSoftShadow(p, bubble, RADIUS_M, t.isDark());
  p.setPen(Qt::NoPen);
  p.setBrush(t.color(Token::Ink));
  p.drawRoundedRect(bubble, RADIUS_M, RADIUS_M);
  const QRectF text = textRect();
  QTextLayout layout(m_message, toastFont());
  // Uses the width textRect() measured with, so the lines break the same way and fill the height
  // it centred.
  layoutLines(layout, text.width());
  p.setPen(t.color(Token::Chrome));
  layout.draw(&p, text.topLeft());
}

} // namespace tessaro
