/*
 * Fills and paints the panel that lists the changes of a comparison. renderPanel stores the hunks,
 * the counts and one prepared item per listable hunk; rebuild then picks from these for the filter
 * in force, so another filter needs no new items. A chip click only writes the filter to
 * ViewState, and its filterChanged signal leads back to rebuild. There the list, the title and the
 * chips are renewed and the current change is clamped before viewChanged goes out, so receivers
 * find them in agreement.
 */
#include "nav/change_panel.h"

#include "core/strings.h"
#include "nav/change_list_view.h"
#include "nav/view_state.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaro {
namespace {

constexpr double CHIP_PX = 12.5;
constexpr int CHIP_DOT = 8;
constexpr int CHIP_GAP = 6; // between chips and between their rows
constexpr double FOOT_PX = 12;
constexpr double CAP_PX = 11;

// The typographic minus (U+2212) rather than the ASCII hyphen, shared by the coloured word line
// and its plain twin so that both read alike.
QString minusSign() { return QStringLiteral("\u2212"); }

// Chips in rows that wrap to the panel's width.
class ChipRow : public QWidget {
public:
  using QWidget::QWidget;

  // Tells the layout of the head to ask heightForWidth, so the row gets the height its wrapped
  // chips need at the width it is given.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
  void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
  // Measuring and placing share this one walk, so the height reported to the layout is the height
  // the chips take up. With `move` false nothing is touched. Example: in a width of 200, chips 90,
  // 90 and 60 wide and 25 high go to x 0 and 96; the third would end at 252, so it starts a row at
  // y 31, and the result is 56.
  int place(int width, bool move) const {
    int x = 0;
    int y = 0;
    int rowH = 0;
    for (QObject *child : children()) {
      auto *chip = qobject_cast<QWidget *>(child);
      if (!chip || chip->isHidden()) {
        continue;
      }
      const QSize s = chip->sizeHint();
      // The test for x > 0 leaves a chip wider than the whole row at the start of its row instead
      // of putting an empty row before it.
      if (x > 0 && x + s.width() > width) {
        x = 0;
        y += rowH + CHIP_GAP;
        rowH = 0;
      }
      if (move) {
        chip->setGeometry(x, y, s.width(), s.height());
      }
      x += s.width() + CHIP_GAP;
      rowH = std::max(rowH, s.height());
    }
    return y + rowH;
  }
};

// The foot: the key caps J and K "per scorrere", S "sincronia".
class PanelFoot : public QLabel {
public:
  // The text is painted by hand and never set on the label, so the accessible name has to carry
  // it. Colours are read at paint time, hence a plain update is enough when the theme changes.
  explicit PanelFoot(QWidget *parent) : QLabel(parent) {
    setFixedHeight(40);
    setAccessibleName(QStringLiteral("J e K per scorrere, S sincronia"));
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), tok(Token::Chrome));
    p.fillRect(QRect(0, 0, width(), 1), tok(Token::Line));
    double x = 16;
    // The middle of the area below the 1 px top line: 20.5 at the fixed height of 40.
    const double mid = height() / 2.0 + 0.5;
    // cap and label return the right edge of what they drew; the number added is the gap to the
    // next piece.
    x = cap(p, x, mid, QStringLiteral("J")) + 4;
    x = cap(p, x, mid, QStringLiteral("K")) + 6;
    x = label(p, x, mid, QStringLiteral("per scorrere")) + 14;
    x = cap(p, x, mid, QStringLiteral("S")) + 6;
    label(p, x, mid, QStringLiteral("sincronia"));
  }

private:
  static double cap(QPainter &p, double x, double mid, const QString &key) {
    const QFont font = uiFont(CAP_PX, 600);
    const QFontMetricsF fm(font);
    // A narrow letter still gets a cap 18 px wide; a key 12 px wide gets 22.
    const double w = std::max(fm.horizontalAdvance(key) + 10, 18.0);
    const QRectF box(x, mid - 10, w, 20);
    // A hairline border 2 px thick at the bottom: the line colour under a raised cap.
    p.setPen(Qt::NoPen);
    p.setBrush(tok(Token::Line));
    p.drawRoundedRect(box, 4, 4);
    p.setBrush(tok(Token::Chrome));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -2), 3, 3);
    p.setFont(font);
    p.setPen(tok(Token::Muted));
    // The text box loses 1 px at the bottom, which gives it the same vertical centre as the inner
    // fill above the thicker lower border.
    p.drawText(box.adjusted(0, 0, 0, -1), Qt::AlignCenter, key);
    return x + w;
  }
  static double label(QPainter &p, double x, double mid, const QString &text) {
    const QFont font = uiFont(FOOT_PX);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(tok(Token::Faint));
    // drawText wants the baseline. With an ascent of 12 and a descent of 4 it lies 4 px below
    // `mid`, so the text spans 8 px to either side.
    p.drawText(QPointF(x, mid + (fm.ascent() - fm.descent()) / 2), text);
    return x + fm.horizontalAdvance(text);
  }
};

// The palette stores the resolved colour, not the token, so this has to run again after each theme
// change; refreshHead does that.
void setInk(QLabel *label, Token token) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, tok(token));
  label->setPalette(pal);
}

} // namespace

FilterChip::FilterChip(const QString &filter, int count, QWidget *parent)
    : ThemedButton(parent), m_filter(filter), m_count(count) {
  setObjectName(QStringLiteral("chip"));
  setCheckable(true);
  setText(filterLabel(filter));
  // text() holds the label alone, since the count is painted separately, so the count is added
  // here for screen readers.
  setAccessibleName(QStringLiteral("%1, %2").arg(filterLabel(filter)).arg(count));
}

// The sum must follow the steps of paintEvent, or the count runs out of the pill. With a label
// advance of 50 and a count of 14, a chip with a dot is 8 + 14 + 50 + 14 + 10 = 96 wide, and the
// "all" chip, which has no dot, is 82.
QSize FilterChip::sizeHint() const {
  const QFontMetricsF label(uiFont(CHIP_PX));
  const QFontMetricsF number(uiFont(CHIP_PX, 600));
  const double dot = m_filter == QLatin1String("all") ? 0 : CHIP_DOT + 6;
  const double w = 8 + dot + label.horizontalAdvance(text() + QLatin1Char(' ')) +
                   number.horizontalAdvance(QString::number(m_count)) + 10;
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(label.height())) + 8 + 2};
}

void FilterChip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Theme &t = theme();
  // The half pixel inset puts the 1 px outline on whole pixels, which keeps its straight edges
  // sharp.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool on = isChecked();
  QColor back = on ? t.paperSurface() : Qt::transparent;
  if (!on && underMouse()) {
    back = alpha(t.color(Token::Ink), 0.05);
  }
  p.setPen(QPen(on ? t.color(Token::Ink) : t.color(Token::Line), 1));
  p.setBrush(back);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  double x = 8;
  if (m_filter != QLatin1String("all")) {
    const QRectF dot(x, (height() - CHIP_DOT) / 2.0, CHIP_DOT, CHIP_DOT);
    p.setPen(Qt::NoPen);
    if (m_filter == QLatin1String("mod")) {
      // The dot of "mod" is two half squares cut to a circle, old colour left and new colour
      // right. The restore drops the clip again; without it the label and count would be cut away.
      p.save();
      QPainterPath circle;
      circle.addEllipse(dot);
      p.setClipPath(circle);
      p.fillRect(QRectF(dot.left(), dot.top(), CHIP_DOT / 2.0, CHIP_DOT), t.color(Token::Old));
      p.fillRect(QRectF(dot.center().x(), dot.top(), CHIP_DOT / 2.0, CHIP_DOT),
                 t.color(Token::New));
      p.restore();
    } else {
      const Token c = m_filter == QLatin1String("add")   ? Token::New
                      : m_filter == QLatin1String("del") ? Token::Old
                                                         : Token::Move;
      p.setBrush(t.color(c));
      p.drawEllipse(dot);
    }
    x += CHIP_DOT + 6;
  }
  const QFont labelFont = uiFont(CHIP_PX);
  const QFontMetricsF fm(labelFont);
  const double base = (height() + fm.ascent() - fm.descent()) / 2.0;
  const QString label = text() + QLatin1Char(' ');
  p.setFont(labelFont);
  p.setPen(on ? t.color(Token::Ink) : t.color(Token::Muted));
  p.drawText(QPointF(x, base), label);
  x += fm.horizontalAdvance(label);
  p.setFont(uiFont(CHIP_PX, 600));
  p.setPen(t.color(Token::Ink));
  p.drawText(QPointF(x, base), QString::number(m_count));
  paintFocusRing(p, r, r.height() / 2);
}

// The title, word line and chip row are created as children of m_head. Members are initialised in
// the order of their declaration, so m_head must stay declared before them.
ChangePanel::ChangePanel(ViewState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_head(new QWidget(this)), m_title(new QLabel(m_head)),
      m_words(new QLabel(m_head)), m_chipRow(new ChipRow(m_head)),
      m_list(new ChangeListView(state, this)), m_foot(new PanelFoot(this)) {
  setObjectName(QStringLiteral("panel"));
  setAccessibleName(tx(QStringLiteral("List of changes")));
  m_head->setObjectName(QStringLiteral("panel-head"));
  m_title->setObjectName(QStringLiteral("panelTitle"));
  m_title->setFont(uiFont(15, 650));
  m_words->setObjectName(QStringLiteral("words"));
  m_words->setFont(uiFont(12.5));
  m_words->setTextFormat(Qt::RichText);
  m_chipRow->setObjectName(QStringLiteral("chips"));
  m_chipRow->setAccessibleName(QStringLiteral("Filtri"));

  auto *head = new QVBoxLayout(m_head);
  head->setContentsMargins(16, 14, 16, 12);
  head->setSpacing(0);
  head->addWidget(m_title);
  head->addSpacing(2);
  head->addWidget(m_words);
  head->addSpacing(12);
  head->addWidget(m_chipRow);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(1, 0, 0, 0); // the hairline on the left
  column->setSpacing(0);
  column->addWidget(m_head);
  column->addWidget(m_list, 1);
  column->addWidget(m_foot);

  connect(m_list, &ChangeListView::goToRequested, this, &ChangePanel::goToRequested);
  connect(&state, &ViewState::filterChanged, this, [this] {
    // Before renderPanel has stored anything, a filter change needs no work here: the first
    // rebuild reads the filter from ViewState.
    if (!m_hunks.empty() || !m_notes.empty()) {
      rebuild();
    }
  });
  connect(&theme(), &Theme::changed, this, &ChangePanel::refreshHead);
  refreshHead();
}

void ChangePanel::renderPanel(const ComparisonResult &result, const DocumentModel &a,
                              const DocumentModel &b, const HunkPages &pages) {
  m_hunks = result.hunks;
  m_counts = countChanges(result, a.tk, b.tk);
  // Every listable change once; a chip click only picks among them.
  const std::vector<int> all = listedHunks(result.hunks, QStringLiteral("all"));
  std::vector<ChangeItem> items = panelItems(result, a, b, pages, all);
  m_notes.clear();
  // Indexed by hunk id, which has to equal the position in result.hunks. Hunks without an item of
  // their own keep a default one.
  m_byHunk.assign(result.hunks.size(), {});
  for (ChangeItem &item : items) {
    if (item.kind == ItemKind::Change) {
      m_byHunk[static_cast<size_t>(item.hunk)] = std::move(item);
    } else {
      m_notes.push_back(std::move(item));
    }
  }
  // Set before rebuild. If rebuild has to replace the filter first, it returns without clearing
  // this, so the nested call still knows that the comparison is new.
  m_newComparison = true;
  rebuild();
}

void ChangePanel::rebuild() {
  const QString filter = effectiveFilter(m_state.filter(), m_counts);
  if (filter != m_state.filter()) {
    // Comes back here through the filter's signal.
    m_state.setFilter(filter);
    return;
  }
  m_view = listedHunks(m_hunks, filter);
  std::vector<ChangeItem> items = m_notes;
  items.reserve(items.size() + m_view.size());
  for (size_t n = 0; n < m_view.size(); ++n) {
    if (m_view[n] < 0 || m_view[n] >= static_cast<int>(m_byHunk.size())) {
      continue; // an id that is not its position breaks the records' rule; list nothing for it
    }
    // Copied, not moved out, because the next filter picks from the same records.
    ChangeItem item = m_byHunk[static_cast<size_t>(m_view[n])];
    // The index counts positions in m_view, not in `items`, where the notes come first: after two
    // notes the first change is items[2] with index 0. A skipped id still uses up its number, so
    // later items stay in step with m_view.
    item.index = static_cast<int>(n);
    items.push_back(std::move(item));
  }
  m_list->setItems(std::move(items), !m_newComparison);
  m_newComparison = false;

  m_title->setText(panelTitle(m_counts.total));
  // A chip may be the sender that led here: let it finish before it goes.
  for (FilterChip *old : chips()) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  for (const QString &f : chipFilters(m_counts)) {
    auto *chip = new FilterChip(f, chipCount(m_counts, f), m_chipRow);
    chip->setChecked(f == filter);
    connect(chip, &QAbstractButton::clicked, this, [this, chip] {
      // A click toggles a checkable button, so clicking the active chip would release it; this
      // presses it again. filter() returns a reference into the chip, which stays valid during
      // setFilter because deleteLater defers the deletion.
      chip->setChecked(true);
      m_state.setFilter(chip->filter());
    });
    // A child added to a parent that is already visible stays hidden until shown, and ChipRow
    // passes over hidden children.
    chip->show();
  }
  // Chips come before the list in the focus order, in their own order.
  QWidget *previous = m_chipRow;
  for (FilterChip *chip : chips()) {
    QWidget::setTabOrder(previous, chip);
    previous = chip;
  }
  QWidget::setTabOrder(previous, m_list);
  m_chipRow->updateGeometry();
  refreshHead();

  // With 5 changes listed a current index of 7 becomes 4; with none listed the result is -1.
  m_state.setCurrent(std::min(m_state.current(), static_cast<int>(m_view.size()) - 1));
  m_list->reveal(m_state.current(), false);
  emit viewChanged();
}

// The ink sits in the palettes and the word colours in the HTML itself, so a theme change must
// write both anew; a repaint alone would keep the old colours.
void ChangePanel::refreshHead() {
  setInk(m_title, Token::Ink);
  setInk(m_words, Token::Muted);
  const auto bold = [](const QString &text, Token color) {
    return QStringLiteral("<b style=\"font-weight:600;color:%1\">%2</b>")
        .arg(tok(color).name(), text);
  };
  const QString line =
      wordLineText(m_counts, bold(QLatin1Char('+') + QString::number(m_counts.plus), Token::New),
                   bold(minusSign() + QString::number(m_counts.minus), Token::Old));
  m_words->setText(line);
  m_words->setVisible(!line.isEmpty());
  m_words->setAccessibleName(wordLine());
  update();
}

const std::vector<ChangeItem> &ChangePanel::items() const { return m_list->changes()->items(); }

QString ChangePanel::title() const { return m_title->text(); }

// Uses the same wordLineText as refreshHead but passes plain numbers, so the accessible text keeps
// the wording without the markup.
QString ChangePanel::wordLine() const {
  return wordLineText(m_counts, QLatin1Char('+') + QString::number(m_counts.plus),
                      minusSign() + QString::number(m_counts.minus));
}

std::vector<FilterChip *> ChangePanel::chips() const {
  const QList<FilterChip *> found =
      m_chipRow->findChildren<FilterChip *>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void ChangePanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), tok(Token::Chrome));
  p.fillRect(QRect(0, 0, 1, height()), tok(Token::Line));
  // QRect::bottom() is the last row inside the rectangle, so the line takes the head's own bottom
  // pixel row and not the first row of the list: a head 110 px high at y 0 has it at 109.
  p.fillRect(QRect(1, m_head->geometry().bottom(), width(), 1), tok(Token::Line));
}

} // namespace tessaro
