/*
 * Builds a floating panel of choices under a button, paints it and handles its keys. The
 * constructor stacks text rows and choices in one column; a clicked choice closes the panel before
 * it emits its kind. open() places and shows the panel, then installs an event filter on the whole
 * application, through which arrow keys, Escape and presses elsewhere arrive; close() takes it off
 * again. Both keep the shadow and the button's "expanded" property in step with the panel. Heights
 * depend on wrapped text, so changing a second line places an open panel anew.
 */
#include "ui/download_menu.h"

#include "ui/buttons.h"
#include "ui/floating_shadow.h"
#include "ui/fonts.h"
#include "ui/text_lines.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tessaro {
namespace {

constexpr int WIDTH = 310;
constexpr int PAD = 8;
constexpr int GAP_BELOW = 10; // between the button and the menu
constexpr int BEYOND = 6;     // the menu's right edge past the button's
constexpr int RADIUS = 14;

// The small drawing of an item, in the theme's old, new and faint colours.
enum class Drawing { Redline, Both, Original, Revised, Word };

// The shapes use fixed coordinates in a space 34 px wide and 26 px high, moved to the box's top
// left corner. The box's size is not read, so a larger box would not scale them. A single page is
// centred: (34 - 14) / 2 = 10.
void paintDrawing(QPainter &p, Drawing d, const QRectF &box) {
  p.save();
  p.translate(box.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const QColor oldC = tok(Token::Old);
  const QColor newC = tok(Token::New);
  const QColor faint = tok(Token::Faint);
  const auto page = [&p](QRectF r, const QColor &c) {
    p.setPen(QPen(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 2, 2);
  };
  const auto bars = [&p, &oldC, &newC](double x, double y) {
    p.setPen(Qt::NoPen);
    p.setBrush(newC);
    p.drawRoundedRect(QRectF(x, y, 9, 2.6), 1, 1);
    p.setPen(QPen(oldC, 1.4));
    p.drawLine(QPointF(x, y + 6), QPointF(x + 9, y + 6));
  };
  switch (d) {
  case Drawing::Redline:
    page(QRectF(10, 1, 14, 24), newC);
    bars(12.5, 7);
    break;
  case Drawing::Both:
    page(QRectF(1, 3, 32, 20), faint);
    page(QRectF(5, 6, 11, 14), oldC);
    page(QRectF(18, 6, 11, 14), newC);
    break;
  case Drawing::Original:
    page(QRectF(10, 1, 14, 24), oldC);
    break;
  case Drawing::Revised:
    page(QRectF(10, 1, 14, 24), newC);
    break;
  case Drawing::Word:
    page(QRectF(10, 1, 14, 24), faint);
    bars(12.5, 7);
    break;
  }
  p.restore();
}

// A heading or the note line of the menu.
class MenuText : public QWidget {
public:
  MenuText(const QString &text, bool heading, bool ruleAbove, QWidget *parent)
      : QWidget(parent), m_text(text), m_heading(heading), m_rule(ruleAbove) {
    setFont(heading ? uiFont(13, 650) : uiFont(12));
    setAccessibleName(text);
  }
  bool hasHeightForWidth() const override { return true; }
  // Measures with the same lines() that paints, so both break the text at the same places. Added
  // to the text are top() and 6 px below: 12 px in all without a rule, 23 + 6 = 29 px with one.
  int heightForWidth(int w) const override {
    return static_cast<int>(std::ceil(lines(w - 2 * PAD, nullptr))) + top() + 6;
  }
  QSize sizeHint() const override { return {WIDTH - 2 * PAD, heightForWidth(WIDTH - 2 * PAD)}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    if (m_rule) {
      p.fillRect(QRect(0, 10, width(), 1), tok(Token::Line));
    }
    p.setPen(m_heading ? tok(Token::Ink) : tok(Token::Faint));
    lines(width() - 2 * PAD, &p);
  }

private:
  int top() const { return m_rule ? 10 + 1 + 12 : 6; }
  // Lays the text out and returns its height; it draws only when given a painter, and a null one
  // just measures.
  double lines(double width, QPainter *p) const {
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    const double h =
        layoutFixedLines(layout, width, QFontMetricsF(font()).height(), option).height();
    if (p) {
      layout.draw(p, QPointF(PAD, top()));
    }
    return h;
  }
  QString m_text;
  bool m_heading;
  bool m_rule;
};

} // namespace

// One choice of the menu: its drawing, label and second line.
class DownloadItem : public ThemedButton {
public:
  DownloadItem(const QString &kind, Drawing drawing, const QString &label, bool wrap,
               QWidget *parent)
      : ThemedButton(parent), m_kind(kind), m_drawing(drawing), m_wrap(wrap) {
    setObjectName(QStringLiteral("pmenu-item"));
    setText(label);
    // Must follow setText(), because the accessible name is built from text(). With an empty line
    // the name is the label alone.
    setSecondLine({});
  }
  const QString &kind() const { return m_kind; }
  void setSecondLine(const QString &line) {
    m_line = line;
    setAccessibleName(line.isEmpty() ? text() : text() + QStringLiteral(", ") + line);
    updateGeometry();
    update();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    // Must match the x and w of paintEvent, or the text wraps differently from what was measured.
    // An item 294 px wide leaves 294 - 16 - 34 - 12 = 232 px.
    const double textW = w - 2 * 8 - 34 - 12;
    const double label = QFontMetricsF(uiFont(UI_SIZE, 600)).height();
    double second = QFontMetricsF(uiFont(12.5)).height();
    if (m_wrap && !m_line.isEmpty()) {
      // The 1000 px are just ample room to wrap in; what counts is the height the text comes to.
      second = QFontMetricsF(uiFont(12.5))
                   .boundingRect(QRectF(0, 0, textW, 1000), Qt::TextWordWrap, m_line)
                   .height();
    }
    return static_cast<int>(std::ceil(8 + label + (m_line.isEmpty() ? 0 : second) + 8));
  }
  QSize sizeHint() const override { return {WIDTH - 2 * PAD, heightForWidth(WIDTH - 2 * PAD)}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (underMouse() || hasFocus()) {
      p.setPen(Qt::NoPen);
      p.setBrush(tok(Token::Chrome2));
      p.drawRoundedRect(r, RADIUS_M, RADIUS_M);
    }
    paintDrawing(p, m_drawing, QRectF(8, 8, 34, 26));
    const double x = 8 + 34 + 12;
    const double w = width() - x - 8;
    const QFont labelFont = uiFont(UI_SIZE, 600);
    const QFontMetricsF lm(labelFont);
    p.setFont(labelFont);
    p.setPen(tok(Token::Ink));
    // Drawing at a point sets the baseline, so the ascent is added to put the label's top at 8 px.
    p.drawText(QPointF(x, 8 + lm.ascent()), text());
    if (!m_line.isEmpty()) {
      p.setFont(uiFont(12.5));
      p.setPen(tok(Token::Muted));
      const QRectF second(x, 8 + lm.height(), w, height() - 8 - lm.height());
      if (m_wrap) {
        p.drawText(second, Qt::TextWordWrap, m_line);
      } else {
        // Cut to one line, which is the height that heightForWidth() allows for an item that does
        // not wrap.
        p.drawText(second, Qt::AlignLeft | Qt::AlignTop,
                   QFontMetricsF(p.font()).elidedText(m_line, Qt::ElideRight, w));
      }
    }
    paintFocusRing(p, r, RADIUS_M);
  }

private:
  QString m_kind;
  Drawing m_drawing;
  bool m_wrap;
  QString m_line;
};

DownloadMenu::DownloadMenu(QAbstractButton *button, QWidget *window)
    : QWidget(window), m_button(button), m_shadow(new FloatingShadow(window, RADIUS)) {
  setObjectName(QStringLiteral("printMenu"));
  setAccessibleName(QStringLiteral("Scarica"));
  // Hidden explicitly, since a child widget would otherwise appear together with its window.
  hide();
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(PAD, PAD, PAD, PAD);
  column->setSpacing(0);
  // Items are added to m_items in the order they are created, which is also the order the arrow
  // keys follow and the order items() returns.
  const auto item = [this, column](const QString &kind, Drawing d, const QString &label,
                                   const QString &line, bool wrap) {
    auto *it = new DownloadItem(kind, d, label, wrap, this);
    it->setSecondLine(line);
    // The kind is captured by value because the connection outlives this call. Closing first means
    // that receivers of chosen() find the menu hidden and its event filter gone.
    connect(it, &QAbstractButton::clicked, this, [this, kind] {
      close();
      emit chosen(kind);
    });
    m_items.push_back(it);
    column->addWidget(it);
    return it;
  };
  column->addWidget(new MenuText(QStringLiteral("Scarica il confronto in PDF"), true, false, this));
  item(QStringLiteral("redline"), Drawing::Redline, QStringLiteral("Versione finale con modifiche"),
       QStringLiteral(
           "La nuova versione con le aggiunte in verde e le parti tolte barrate in rosso"),
       true);
  item(QStringLiteral("both"), Drawing::Both, QStringLiteral("Affiancati"),
       QStringLiteral("Le due versioni una accanto all’altra, su fogli orizzontali"), true);
  // The second line stays empty until setFileNames() fills it. File names are shortened rather
  // than wrapped, hence the false.
  m_originalItem =
      item(QStringLiteral("0"), Drawing::Original, QStringLiteral("Solo originale"), {}, false);
  m_revisedItem =
      item(QStringLiteral("1"), Drawing::Revised, QStringLiteral("Solo nuova versione"), {}, false);
  column->addWidget(new MenuText(
      QStringLiteral("Si apre la finestra di stampa: come stampante scegli «Stampa su file (PDF)»."),
      false, false, this));
  m_wordHeading = new MenuText(QStringLiteral("Scarica in Word"), true, true, this);
  m_wordHeading->setObjectName(QStringLiteral("pmenu-word"));
  column->addWidget(m_wordHeading);
  m_wordItem = item(QStringLiteral("docx"), Drawing::Word, QStringLiteral("Word con revisioni"),
       QStringLiteral("La nuova versione, con le differenze da accettare o rifiutare"), true);
  // Colours are looked up at each paint, so a repaint is enough to take on a new theme.
  connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void DownloadMenu::setFileNames(const QString &original, const QString &revised) {
  m_originalItem->setSecondLine(original);
  m_revisedItem->setSecondLine(revised);
  replaceIfOpen();
}

void DownloadMenu::setWordNote(const QString &note) {
  m_wordItem->setSecondLine(note);
  replaceIfOpen();
}

// A closed menu needs nothing here, as open() places it anyway. The shadow comes after place()
// because it is given the new geometry.
void DownloadMenu::replaceIfOpen() {
  // Longer texts make the menu taller: an open menu is laid out again around them.
  if (isOpen()) {
    place();
    m_shadow->follow(geometry(), this);
  }
}

std::vector<QAbstractButton *> DownloadMenu::items() const {
  return {m_items.begin(), m_items.end()};
}

void DownloadMenu::open() {
  place();
  show();
  raise();
  m_shadow->follow(geometry(), this);
  m_button->setProperty("expanded", true);
  qApp->installEventFilter(this);
  // Comes after show(), since a hidden widget can't take the focus at once. front() relies on the
  // constructor having added items.
  m_items.front()->setFocus(Qt::TabFocusReason);
}

void DownloadMenu::close() {
  if (!isVisible()) {
    return;
  }
  qApp->removeEventFilter(this);
  hide();
  m_shadow->hide();
  m_button->setProperty("expanded", false);
}

void DownloadMenu::toggle() {
  if (isOpen()) {
    close();
  } else {
    open();
  }
}

void DownloadMenu::place() {
  const QWidget *window = parentWidget();
  // mapTo() needs the window to be an ancestor of the button; the result is in the coordinates
  // setGeometry() uses for this child.
  const QRect button(m_button->mapTo(window, QPoint(0, 0)), m_button->size());
  layout()->invalidate(); // the items' second lines may have changed since the last opening
  const int h = layout()->heightForWidth(WIDTH);
  // QRect::right() is the last pixel inside, hence the + 1, and bottom() likewise. A button at x =
  // 700 and 100 px wide has right() = 799, so the menu ends at 799 + 1 + 6 = 806 and starts at 806
  // - 310 = 496.
  const int right = button.right() + 1 + BEYOND;
  setGeometry(right - WIDTH, button.bottom() + 1 + GAP_BELOW, WIDTH, h);
}

void DownloadMenu::moveFocus(int d) {
  const int n = static_cast<int>(m_items.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (m_items[static_cast<size_t>(i)]->hasFocus()) {
      at = i;
    }
  }
  // Wraps round at both ends; adding n keeps the left side of % from going negative. With five
  // items, down from the last gives (4 + 1 + 5) % 5 = 0 and up from the first (0 - 1 + 5) % 5 = 4.
  // When no item has the focus, down goes to the first and up to the last.
  const int next = at < 0 ? (d > 0 ? 0 : n - 1) : (at + d + n) % n;
  m_items[static_cast<size_t>(next)]->setFocus(Qt::TabFocusReason);
}

bool DownloadMenu::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    // Before the focused item, which would move the focus out of the menu.
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Escape:
      close();
      // The focused item has just been hidden, so the focus is handed back to the button
      // explicitly.
      m_button->setFocus(Qt::TabFocusReason);
      return true;
    case Qt::Key_Down:
      moveFocus(1);
      return true;
    case Qt::Key_Up:
      moveFocus(-1);
      return true;
    default:
      // Other keys go on to the focused item, which lets Space press it.
      return false;
    }
  }
  if (event->type() == QEvent::MouseButtonPress) {
    // The filter sees events for objects that are not widgets too, such as native windows; the
    // cast gives null for those and they are passed over.
    auto *w = qobject_cast<QWidget *>(watched);
    // The button toggles the menu itself.
    if (w && w != this && !isAncestorOf(w) && w != m_button) {
      close();
    }
  }
  // False even after closing, so the press still reaches what was clicked.
  return false;
}

void DownloadMenu::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  p.setPen(QPen(tok(Token::Line), 1));
  p.setBrush(tok(Token::Chrome));
  // A 1 px pen is centred on its path, so moving the path in by half a pixel keeps the whole
  // border inside the widget.
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), RADIUS, RADIUS);
}

} // namespace tessaro
