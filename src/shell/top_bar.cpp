/*
 * Lays out the window's top bar in one row, paints its custom controls and drops detail in steps
 * as space runs out. Resizing and showing or hiding the workspace items both end in fitToWidth(),
 * which measures the row at each compactness level and keeps the first that fits. Once follow()
 * has been called, the counter and zoom value track the view state and the change panel. Dragging
 * the bare bar moves the window, through a small state machine shared by the mouse handlers.
 */
#include "shell/top_bar.h"

#include "nav/change_panel.h"
#include "nav/meter.h"
#include "nav/panel_toggle.h"
#include "nav/toolbar.h"
#include "nav/view_state.h"
#include "ui/buttons.h"
#include "ui/download_menu.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

namespace tessaro {
namespace {

constexpr int LOGO = 26;
constexpr int GAP = 16;        // between the controls
constexpr int GAP_NARROW = 8;  // where space is short
constexpr double NAME_PX = 21;

// The product mark and name; it leads back to the landing screen.
class BrandButton : public ThemedButton {
public:
  explicit BrandButton(QWidget *parent) : ThemedButton(parent) {
    setObjectName(QStringLiteral("home"));
    setToolTip(QStringLiteral("Nuovo confronto"));
    setAccessibleName(QStringLiteral("Tessaro"));
    setText(QStringLiteral("Tessaro"));
    setFixedHeight(36);
  }
  // Only the logo where space is short.
  void setNameShown(bool on) {
    m_nameShown = on;
    // The size hint depends on the flag, so the layout has to be told as well as the painting.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    if (!m_nameShown) {
      return {LOGO + 4, 36};
    }
    const int nameW = qCeil(QFontMetricsF(displayFont(NAME_PX)).horizontalAdvance(text()));
    // Logo, gap, name and a small end margin: a name 70 px wide gives 26 + 10 + 70 + 4 = 110,
    // against 30 for the logo alone.
    return {LOGO + 10 + nameW + 4, 36};
  }
  // The same as the hint, so the layout can't squeeze the button and cut the name.
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = tok(Token::Brand);
    const double top = (height() - LOGO) / 2.0;
    paintIcon(p, Icon::Logo, QRectF(0, top, LOGO, LOGO), brand);
    if (!m_nameShown) {
      paintFocusRing(p, QRectF(rect()).adjusted(-2, 0, 2, 0), 8);
      return;
    }
    const QFont font = displayFont(NAME_PX);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(brand);
    // drawText takes the baseline, not the top. With a height of 36, ascent 20 and descent 5 it
    // lies at (36 + 20 - 5) / 2 + 0.5 = 26, which centres the line of text.
    p.drawText(QPointF(LOGO + 10, (height() + fm.ascent() - fm.descent()) / 2.0 + 0.5), text());
    paintFocusRing(p, QRectF(rect()).adjusted(-2, 0, 2, 0), 8);
  }

private:
  bool m_nameShown = true;
};

// The change counter: the current number, then "di {n}" smaller and muted, or "nessuna".
class Counter : public QLabel {
public:
  explicit Counter(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("counter"));
    setMinimumWidth(112);
    setFixedHeight(32);
    // Colours are looked up while painting, so a repaint is enough to take on a new theme.
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }
  // Hides QLabel's own setText: the label's text stays empty and the two parts are painted by
  // hand. The accessible name therefore has to carry the words for screen readers.
  void setText(const CounterText &text) {
    m_text = text;
    setAccessibleName(text.number.isEmpty() ? text.total
                                            : text.number + QLatin1Char(' ') + text.total);
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const QFont numberFont = uiFont(UI_SIZE, 550);
    const QFont totalFont = uiFont(12, 450);
    const QFontMetricsF nm(numberFont);
    const QFontMetricsF tm(totalFont);
    const QString number = m_text.number.isEmpty() ? QString() : m_text.number + QLatin1Char(' ');
    // Both parts are centred as one run. With a width of 112, a number and space of 14 and a total
    // of 30, the number starts at (112 - 44) / 2 = 34 and the total at 48, on the number's
    // baseline.
    const double w = nm.horizontalAdvance(number) + tm.horizontalAdvance(m_text.total);
    double x = (width() - w) / 2;
    const double base = (height() + nm.ascent() - nm.descent()) / 2.0;
    p.setFont(numberFont);
    p.setPen(tok(Token::Ink));
    p.drawText(QPointF(x, base), number);
    x += nm.horizontalAdvance(number);
    p.setFont(totalFont);
    p.setPen(tok(Token::Muted));
    p.drawText(QPointF(x, base), m_text.total);
  }

private:
  CounterText m_text;
};

// A pill of the second chrome colour holding a few controls.
class Pill : public QWidget {
public:
  explicit Pill(QWidget *parent) : QWidget(parent) {
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tok(Token::Chrome2));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
};

// A vertical hairline 24 px tall.
class Separator : public QWidget {
public:
  explicit Separator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sep1"));
    setFixedSize(1, 24);
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), tok(Token::Line)); }
};

// The zoom value, 46 px wide; a click fits the pages to the width again.
class ZoomValue : public ThemedButton {
public:
  explicit ZoomValue(QWidget *parent) : ThemedButton(parent) {
    setObjectName(QStringLiteral("zoomVal"));
    setToolTip(QStringLiteral("Adatta alla larghezza"));
    setFixedSize(46, 32);
    setFont(uiFont(13));
    setText(zoomText(1));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels keep the outline inside the widget: 46 x 32 becomes 45 x 27.
    const QRectF r = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
    if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(alpha(tok(Token::Ink), 0.08));
      p.drawRoundedRect(r, 8, 8);
    }
    p.setFont(font());
    p.setPen(tok(Token::Muted));
    p.drawText(rect(), Qt::AlignCenter, text());
    paintFocusRing(p, r, 8);
  }
};

} // namespace

void toggleMaximized(QWidget *window) {
  if (window->isMaximized()) {
    window->showNormal();
  } else {
    window->showMaximized();
  }
}

// Members are initialised in the order the class declares them, not in the order of this list. The
// pill and the zoom group must come before the buttons that take them as parents.
TopBar::TopBar(QWidget *parent)
    : QWidget(parent), m_home(new BrandButton(this)), m_nav(new Pill(this)),
      m_prev(new IconButton(Icon::ChevronUp, QStringLiteral("Modifica precedente (K)"), m_nav)),
      m_counter(new Counter(m_nav)),
      m_next(new IconButton(Icon::ChevronDown, QStringLiteral("Modifica successiva (J)"), m_nav)),
      m_meter(new SimilarityMeter(this)), m_sep(new Separator(this)), m_zoom(new QWidget(this)),
      m_zoomOut(new IconButton(Icon::Minus, QStringLiteral("Riduci"), m_zoom)),
      m_zoomVal(new ZoomValue(m_zoom)),
      m_zoomIn(new IconButton(Icon::Plus, QStringLiteral("Ingrandisci"), m_zoom)),
      m_panel(new IconButton(Icon::Panel, QStringLiteral("Elenco delle modifiche"), this)),
      m_download(new IconButton(Icon::Download, QStringLiteral("Scarica"), this)),
      m_theme(new IconButton(Icon::Moon, QStringLiteral("Tema chiaro o scuro"), this)),
      m_new(new PillButton(QStringLiteral("Nuovo confronto"), false, this)) {
  setObjectName(QStringLiteral("topbar"));
  setFixedHeight(TOPBAR_HEIGHT);
  m_nav->setObjectName(QStringLiteral("nav"));
  m_nav->setAccessibleName(QStringLiteral("Modifiche"));
  m_prev->setObjectName(QStringLiteral("prev"));
  m_prev->setAccessibleName(QStringLiteral("Modifica precedente"));
  m_next->setObjectName(QStringLiteral("next"));
  m_next->setAccessibleName(QStringLiteral("Modifica successiva"));
  m_zoom->setObjectName(QStringLiteral("zoom"));
  m_zoom->setAccessibleName(QStringLiteral("Zoom"));
  m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
  m_zoomVal->setAccessibleName(QStringLiteral("Adatta alla larghezza, %1").arg(zoomText(1)));
  m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
  m_panel->setObjectName(QStringLiteral("panelBtn"));
  m_panel->setCheckable(true);
  m_download->setObjectName(QStringLiteral("printBtn"));
  m_theme->setObjectName(QStringLiteral("themeBtn"));
  m_theme->setAccessibleName(QStringLiteral("Cambia tema"));
  m_new->setObjectName(QStringLiteral("newBtn"));
  m_new->setIcon(Icon::Plus);
  // These come and go together with the comparison; the brand and the theme button are left out
  // and stay visible.
  m_workspaceItems = {m_nav, m_meter, m_sep, m_zoom, m_new, m_panel, m_download};

  auto *nav = new QHBoxLayout(m_nav);
  nav->setContentsMargins(3, 3, 3, 3);
  nav->setSpacing(4);
  nav->addWidget(m_prev);
  nav->addWidget(m_counter);
  nav->addWidget(m_next);
  auto *zoom = new QHBoxLayout(m_zoom);
  zoom->setContentsMargins(0, 0, 0, 0);
  zoom->setSpacing(2);
  zoom->addWidget(m_zoomOut);
  zoom->addWidget(m_zoomVal);
  zoom->addWidget(m_zoomIn);

  auto *row = new QHBoxLayout(this);
  m_row = row;
  row->setContentsMargins(18, 0, 14, 1);
  row->setSpacing(GAP);
  row->addWidget(m_home);
  // This stretch and its twin below share the spare width equally, so the middle group is centred
  // between the brand and the right-hand buttons rather than in the bar as a whole.
  row->addStretch(1);
  row->addWidget(m_nav, 0, Qt::AlignVCenter);
  row->addWidget(m_meter, 0, Qt::AlignVCenter);
  row->addWidget(m_sep, 0, Qt::AlignVCenter);
  row->addWidget(m_zoom, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(m_panel);
  row->addWidget(m_download);
  row->addWidget(m_theme);
  row->addWidget(m_new);
  // No current change and none in the list: both arrows start disabled.
  setCounter(-1, 0);

  connect(m_download, &QAbstractButton::clicked, this, [this] {
    // The signal goes out before the menu opens, and a click on an already open menu doesn't send
    // it.
    if (!downloadMenu()->isOpen()) {
      emit downloadMenuOpening();
    }
    downloadMenu()->toggle();
  });
  // Control+P (Command+P on a Mac) opens the menu rather than printing the screen.
  auto *print = new QShortcut(QKeySequence::Print, this);
  print->setContext(Qt::WindowShortcut);
  connect(print, &QShortcut::activated, this, [this] {
    // The shortcut works across the whole window, so it must check for itself that the button is
    // on show and usable. Unlike a click, it leaves an open menu open.
    if (m_download->isVisible() && m_download->isEnabled() && !downloadMenu()->isOpen()) {
      emit downloadMenuOpening();
      downloadMenu()->open();
    }
  });
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Built on first use, because window() answers for the parent chain as it is at that moment, and
// during construction the bar may not be in its final window yet.
DownloadMenu *TopBar::downloadMenu() const {
  if (!m_menu) {
    m_menu = new DownloadMenu(m_download, window());
    connect(m_menu, &DownloadMenu::chosen, this, &TopBar::downloadRequested);
  }
  return m_menu;
}

void TopBar::setCounter(int current, int count) {
  static_cast<Counter *>(m_counter)->setText(counterText(current, count));
  // The arrows depend on the count alone, so they stay enabled at the first and last change.
  m_prev->setEnabled(count > 0);
  m_next->setEnabled(count > 0);
}

void TopBar::setZoom(double zoom) {
  m_zoomVal->setText(zoomText(zoom));
  m_zoomVal->setAccessibleName(QStringLiteral("Adatta alla larghezza, %1").arg(zoomText(zoom)));
  m_zoomVal->update();
}

// The counter's slot holds both objects by reference and reads both whichever one signals, so
// neither may be destroyed while the other can still signal to this bar. The two calls at the end
// show the present values without waiting for a first signal.
void TopBar::follow(ViewState &state, const ChangePanel &panel) {
  const auto count = [this, &state, &panel] {
    setCounter(state.current(), static_cast<int>(panel.view().size()));
  };
  connect(&state, &ViewState::currentChanged, this, count);
  connect(&panel, &ChangePanel::viewChanged, this, count);
  connect(&state, &ViewState::zoomChanged, this, &TopBar::setZoom);
  count();
  setZoom(state.zoom());
}

void TopBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The meter's label is left out in narrow windows.
  m_meter->setLabelShown(window()->width() >= WIDE_LAYOUT);
  fitToWidth();
}

void TopBar::setWorkspaceItemsShown(bool shown) {
  for (QWidget *item : m_workspaceItems) {
    // The separator also needs the roomy level; the other items follow the flag alone.
    item->setVisible(shown && (item != m_sep || m_compact == 0));
  }
  fitToWidth();
}

// Sums the margins, the widgets not hidden and the gaps between them. Margins of 18 and 14,
// widgets of 100, 36 and 36 and a spacing of 16 give 32 + 172 + 32 = 236.
int TopBar::neededWidth() const {
  const QMargins margins = m_row->contentsMargins();
  int total = margins.left() + margins.right();
  int shown = 0;
  for (int i = 0; i < m_row->count(); ++i) {
    QWidget *w = m_row->itemAt(i)->widget();
    // isHidden() reports the widget's own flag, so the sum is also right before the window is
    // shown, when isVisible() would be false throughout.
    if (w == nullptr || w->isHidden()) {
      continue; // the stretches take only what is left
    }
    // A plain widget without a layout, such as the separator, has an invalid size hint of -1; its
    // fixed width counts instead.
    total += std::max(w->sizeHint().width(), w->minimumWidth());
    ++shown;
  }
  return total + std::max(0, shown - 1) * m_row->spacing();
}

// Level 0 shows everything; level 1 narrows the gaps, reduces the new-comparison button to its
// icon and drops the separator; level 2 also drops the brand name.
void TopBar::setCompact(int level) {
  m_compact = level;
  m_row->setSpacing(level == 0 ? GAP : GAP_NARROW);
  m_new->setIconOnly(level >= 1);
  static_cast<BrandButton *>(m_home)->setNameShown(level < 2);
  // The navigation pill stands for all the workspace items here, so the separator doesn't reappear
  // while they are hidden.
  const bool workspace = !m_nav->isHidden();
  m_sep->setVisible(workspace && level == 0);
}

void TopBar::fitToWidth() {
  constexpr int LEVELS = 3;
  // Starting from the roomiest level each time lets the bar grow back when the window widens. If
  // the levels need 1100, 930 and 860 px, a bar of 1000 stops at level 1; below 860 the last level
  // stays even though it doesn't fit.
  for (int level = 0; level < LEVELS; ++level) {
    setCompact(level);
    if (neededWidth() <= width()) {
      break;
    }
  }
  // Drops the sizes the layout cached, since spacing and size hints may have changed during the
  // trials.
  m_row->invalidate();
}

void TopBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), tok(Token::Chrome));
  // The hairline takes the last pixel row, which the row layout's bottom margin of 1 keeps free.
  p.fillRect(QRect(0, height() - 1, width(), 1), tok(Token::Line));
}

void TopBar::mousePressEvent(QMouseEvent *event) {
  // Only presses on the bar itself reach here: buttons take their own.
  if (event->button() == Qt::LeftButton) {
    m_drag = Drag::Pressed;
    m_pressAt = event->globalPosition();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TopBar::mouseMoveEvent(QMouseEvent *event) {
  if (m_drag == Drag::Pressed && (event->buttons() & Qt::LeftButton)) {
    // The move starts once the pointer has really moved: handing the pointer to the window
    // manager on the press itself would swallow the second click of a double click.
    if ((event->globalPosition() - m_pressAt).manhattanLength() <
        QApplication::startDragDistance()) {
      return;
    }
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
      // From here the system moves the window and the release may not reach the bar, so the drag
      // is ended now.
      m_drag = Drag::None;
      return;
    }
    // Without a window manager that moves windows on request, the window follows the pointer.
    m_drag = Drag::ByHand;
    // Measured from the press, so the window also makes up the distance covered before the drag
    // began. A press at (500, 20) on a frame at (400, 10) gives (100, 10); with the pointer at
    // (512, 20) the window goes to (412, 10).
    m_grabOffset = m_pressAt.toPoint() - window()->frameGeometry().topLeft();
  }
  if (m_drag == Drag::ByHand) {
    window()->move(event->globalPosition().toPoint() - m_grabOffset);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void TopBar::mouseReleaseEvent(QMouseEvent *event) {
  m_drag = Drag::None;
  QWidget::mouseReleaseEvent(event);
}

void TopBar::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    // Cleared so that moving with the button still held doesn't drag the window just maximized or
    // restored.
    m_drag = Drag::None;
    toggleMaximized(window());
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

} // namespace tessaro
