#include "shell/top_bar.h"

#include "ui/buttons.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tessaro {
namespace {

constexpr int LOGO = 26;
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
  QSize sizeHint() const override {
    const int nameW = qCeil(QFontMetricsF(displayFont(NAME_PX)).horizontalAdvance(text()));
    return {LOGO + 10 + nameW + 4, 36};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = tok(Token::Brand);
    const double top = (height() - LOGO) / 2.0;
    paintIcon(p, Icon::Logo, QRectF(0, top, LOGO, LOGO), brand);
    const QFont font = displayFont(NAME_PX);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(brand);
    p.drawText(QPointF(LOGO + 10, (height() + fm.ascent() - fm.descent()) / 2.0 + 0.5), text());
    paintFocusRing(p, QRectF(rect()).adjusted(-2, 0, 2, 0), 8);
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

TopBar::TopBar(QWidget *parent)
    : QWidget(parent), m_home(new BrandButton(this)),
      m_theme(new IconButton(Icon::Moon, QStringLiteral("Tema chiaro o scuro"), this)),
      m_new(new PillButton(QStringLiteral("Nuovo confronto"), false, this)) {
  setObjectName(QStringLiteral("topbar"));
  setFixedHeight(TOPBAR_HEIGHT);
  m_theme->setObjectName(QStringLiteral("themeBtn"));
  m_theme->setAccessibleName(QStringLiteral("Cambia tema"));
  m_new->setObjectName(QStringLiteral("newBtn"));
  m_new->setIcon(Icon::Plus);
  m_workspaceItems.push_back(m_new);

  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(18, 0, 14, 1);
  row->setSpacing(16);
  row->addWidget(m_home);
  row->addStretch(1);
  row->addWidget(m_theme);
  row->addWidget(m_new);
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TopBar::setWorkspaceItemsShown(bool shown) {
  for (QWidget *item : m_workspaceItems) {
    item->setVisible(shown);
  }
}

void TopBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), tok(Token::Chrome));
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
      m_drag = Drag::None;
      return;
    }
    // Without a window manager that moves windows on request, the window follows the pointer.
    m_drag = Drag::ByHand;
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
    m_drag = Drag::None;
    toggleMaximized(window());
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

} // namespace tessaro
