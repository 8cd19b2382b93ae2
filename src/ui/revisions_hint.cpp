/*
 * Shows a bubble under an anchor widget until the user dismisses it, then records that in the
 * settings. `showHint` opens it, watches the anchor with its ancestors and listens to the whole
 * application; `place` recomputes the geometry on each animation step and whenever a watched
 * widget moves, resizes, shows or hides. `m_open` is not the same as visible: while the anchor is
 * off screen the bubble is hidden but still open, and `place` can bring it back.
 */
#include "ui/revisions_hint.h"

#include "ui/buttons.h"
#include "ui/floating_shadow.h"
#include "ui/fonts.h"
#include "ui/text_lines.h"
#include "ui/theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace tessaro {
namespace {

constexpr int WIDTH = 300;
constexpr int EDGE = 12;      // the least room left to the window's sides
constexpr int BELOW = 10;     // between the selector's bottom and the bubble
constexpr int ARROW = 12;     // the turned square
constexpr int ARROW_RISE = 7; // how far it stands above the bubble
constexpr int ARROW_EDGE = 18;
constexpr int PAD_Y = 14, PAD_X = 16;
constexpr double TEXT_PX = 13;
constexpr double LINE_H = 13 * 1.5;
constexpr int RADIUS = 14;
constexpr int BUTTON_GAP = 12;
constexpr int IN_MS = 180;

const QString TITLE = QStringLiteral("Modifiche in sospeso");
const QString BODY = QStringLiteral(
    "Il documento contiene modifiche registrate in Word e non ancora accettate. Con Accettate lo "
    "confronti come se fossero tutte accettate, con Rifiutate come se fossero tutte rifiutate. "
    "All'inizio sono accettate.");

QFont titleFont() { return uiFont(13.5, 650); }

// The body laid out in `width`, the two mode names in bold ink; returns its height.
double layoutBody(QTextLayout &layout, double width) {
  QList<QTextLayout::FormatRange> formats;
  for (const QString &word : {QStringLiteral("Accettate"), QStringLiteral("Rifiutate")}) {
    QTextLayout::FormatRange r;
    // The search is case sensitive, so it skips the earlier lower-case "accettate" and finds the
    // mode name. A changed `BODY` must still contain both words, as `indexOf` gives -1 otherwise.
    r.start = static_cast<int>(BODY.indexOf(word));
    r.length = static_cast<int>(word.size());
    r.format.setFontWeight(650);
    r.format.setForeground(tok(Token::Ink));
    formats.append(r);
  }
  // Set before the lines are made, because the bolder words change the widths that decide the
  // wrapping.
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  return layoutFixedLines(layout, width, LINE_H, option).height();
}

} // namespace

RevisionsHint::RevisionsHint(QWidget *window, QSettings &store)
    : QWidget(window), m_store(store), m_shadow(new FloatingShadow(window, RADIUS)),
      m_button(new PillButton(QStringLiteral("Ho capito"), true, this)) {
  setObjectName(QStringLiteral("revHint"));
  setAccessibleName(TITLE);
  setAccessibleDescription(BODY);
  // Without an explicit hide, a child widget would appear together with its window.
  hide();
  connect(m_button, &QAbstractButton::clicked, this, &RevisionsHint::closeHint);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void RevisionsHint::showHint(QWidget *anchor) {
  if (!anchor || m_store.value(REVISIONS_HINT_KEY).toString() == QLatin1String("1")) {
    return;
  }
  m_anchor = anchor;
  watch(anchor);
  // A call while already open only moves the hint to the new anchor, without a second fade or
  // filter.
  if (!m_open) {
    m_open = true;
    qApp->installEventFilter(this);
    auto *fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    auto *in = new QVariantAnimation(this);
    in->setDuration(IN_MS);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    // As the value runs from 0 to 1 the rise falls from 4 to 0; at 0.5 the bubble sits 2 px above
    // its final place.
    connect(in, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant &v) {
      fade->setOpacity(v.toDouble());
      m_rise = 4 * (1 - v.toDouble());
      place();
    });
    connect(in, &QVariantAnimation::finished, this, [this] {
      // Removing the effect also deletes `fade`, so this must wait until the last `valueChanged`
      // has used it.
      setGraphicsEffect(nullptr);
      m_rise = 0;
      place();
    });
    in->start(QAbstractAnimation::DeleteWhenStopped);
  }
  place();
}

// Drops the filters of the previous anchor first; widgets destroyed meanwhile read as null and are
// skipped.
void RevisionsHint::watch(QWidget *anchor) {
  for (const QPointer<QWidget> &w : m_watched) {
    if (w) {
      w->removeEventFilter(this);
    }
  }
  m_watched.clear();
  // The anchor and every pane or head it sits in: a change of any of them moves it.
  for (QWidget *w = anchor; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    m_watched.emplace_back(w);
    if (w == parentWidget()) {
      break;
    }
  }
}

int RevisionsHint::bubbleWidth() const {
  // A 320 px window gives 296; below 144 px the floor of 120 applies.
  return std::max(120, std::min(WIDTH, parentWidget()->width() - 2 * EDGE));
}

// The sum mirrors what `paintEvent` draws and where `place` puts the button, whose row takes the
// 34; change them together. Rounding up keeps the last fraction of a pixel.
int RevisionsHint::bubbleHeight(int width) const {
  QTextLayout layout(BODY, uiFont(TEXT_PX));
  const double text = layoutBody(layout, width - 2 * PAD_X);
  const double title = QFontMetricsF(titleFont()).height();
  return static_cast<int>(std::ceil(PAD_Y + title + 6 + text + BUTTON_GAP + 34 + PAD_Y));
}

QRect RevisionsHint::bubbleGeometry() const { return geometry().adjusted(0, ARROW_RISE, 0, 0); }

void RevisionsHint::place() {
  if (!m_open) {
    return;
  }
  const bool onScreen =
      m_anchor && m_anchor->isVisible() && m_anchor->width() > 0 && m_anchor->height() > 0;
  // `m_open` stays true, so a later event on a watched widget can show the bubble again.
  if (!onScreen) {
    hide();
    m_shadow->hide();
    return;
  }
  const QWidget *window = parentWidget();
  const int w = bubbleWidth();
  const int h = bubbleHeight(w);
  const QRect anchor(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
  const int cx = anchor.center().x();
  // Centred under the anchor, then pushed inside the window. With a centre at 700 in an 800 px
  // window, `left` is 488 instead of 550 and the arrow moves to 212. The inner `std::max` keeps
  // the upper bound from falling below `EDGE`, which `std::clamp` does not allow.
  const int left = std::clamp(cx - w / 2, EDGE, std::max(EDGE, window->width() - w - EDGE));
  // `QRect::bottom` is the last row inside, hence the 1: an anchor at 20 with height 30 puts the
  // settled bubble at 60.
  const int top = anchor.bottom() + 1 + BELOW - static_cast<int>(m_rise);
  m_arrowX = std::clamp(cx - left, ARROW_EDGE, w - ARROW_EDGE);
  setGeometry(left, top - ARROW_RISE, w, h + ARROW_RISE);
  // Reads `height()`, so it must follow `setGeometry`.
  m_button->move(w - PAD_X - m_button->sizeHint().width(), height() - PAD_Y - 34);
  m_button->resize(m_button->sizeHint());
  show();
  raise();
  m_shadow->follow(bubbleGeometry(), this);
}

void RevisionsHint::closeHint() {
  if (!m_open) {
    return;
  }
  m_open = false;
  qApp->removeEventFilter(this);
  hide();
  m_shadow->hide();
  m_store.setValue(REVISIONS_HINT_KEY, QStringLiteral("1"));
  m_store.sync();
}

bool RevisionsHint::eventFilter(QObject *watched, QEvent *event) {
  if (!m_open) {
    return false;
  }
  switch (event->type()) {
  // Presses and keys dismiss only what the user could see.
  case QEvent::MouseButtonPress: {
    if (!isVisible()) {
      break;
    }
    // Noticed before the press reaches its target, which still gets it.
    auto *w = qobject_cast<QWidget *>(watched);
    // A press on the bubble or its button does not dismiss here; the button closes through its own
    // click. Objects that are not widgets fail the cast and are ignored.
    if (w && w != this && !isAncestorOf(w)) {
      closeHint();
    }
    break;
  }
  case QEvent::KeyPress:
    if (isVisible() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      closeHint();
    }
    break;
  case QEvent::Resize:
  case QEvent::Move:
  case QEvent::Show:
  case QEvent::Hide:
    // The application filter sees these events for every widget. Moves made by `place` concern the
    // hint itself, which is not watched, so they do not call it again.
    if (std::any_of(m_watched.begin(), m_watched.end(),
                    [watched](const QPointer<QWidget> &w) { return w == watched; })) {
      place();
    }
    break;
  default:
    break;
  }
  return false;
}

void RevisionsHint::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bubble =
      QRectF(0, ARROW_RISE, width(), height() - ARROW_RISE).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor chrome = tok(Token::Chrome);
  const QColor line = tok(Token::Line);
  p.setPen(QPen(line, 1));
  p.setBrush(chrome);
  p.drawRoundedRect(bubble, RADIUS, RADIUS);
  // The arrow: a turned square bordered on its two upper sides, over the bubble's edge.
  const double half = ARROW / std::sqrt(2.0);
  const QPointF tip(m_arrowX, bubble.top() - ARROW_RISE + 0.5);
  QPolygonF diamond{tip, tip + QPointF(half, half), tip + QPointF(0, 2 * half),
                    tip + QPointF(-half, half)};
  p.setPen(Qt::NoPen);
  p.drawPolygon(diamond);
  p.setPen(QPen(line, 1));
  p.drawPolyline(QPolygonF{diamond[3], diamond[0], diamond[1]});

  QFont font = titleFont();
  const QFontMetricsF fm(font);
  const double titleTop = bubble.top() + PAD_Y;
  p.setPen(Qt::NoPen);
  p.setBrush(tok(Token::Move));
  p.drawEllipse(QRectF(PAD_X, titleTop + (fm.height() - 7) / 2, 7, 7));
  p.setFont(font);
  p.setPen(tok(Token::Ink));
  p.drawText(QPointF(PAD_X + 7 + 8, titleTop + fm.ascent()), TITLE);

  QTextLayout layout(BODY, uiFont(TEXT_PX));
  layoutBody(layout, width() - 2 * PAD_X);
  p.setPen(tok(Token::Muted));
  layout.draw(&p, QPointF(PAD_X, titleTop + fm.height() + 6));
}

} // namespace tessaro
