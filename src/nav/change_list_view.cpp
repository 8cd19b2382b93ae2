#include "nav/change_list_view.h"

#include "core/strings.h"
#include "nav/view_state.h"
#include "ui/fonts.h"
#include "ui/text_lines.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextLayout>

namespace tessaro {
namespace {

constexpr int LIST_PAD = 8; // inner margin of the list
constexpr int GAP = 2;      // between items
constexpr int ITEM_TOP = 10, ITEM_SIDE = 12, ITEM_BOTTOM = 11;
constexpr double HEAD_PX = 12;
constexpr int HEAD_GAP = 5;
constexpr double BODY_PX = 13.5;
constexpr double BODY_LINE = 1.5;
constexpr double NOTE_PX = 13;
constexpr double NOTE_LINE = 1.45;
constexpr int NOTE_OUT = 4, NOTE_OUT_BOTTOM = 8, NOTE_IN_Y = 9, NOTE_IN_X = 12;
constexpr int EMPTY_IN_Y = 40, EMPTY_IN_X = 18;
constexpr double EMPTY_LINE = 1.55;
constexpr int SQUARE = 8;

// The fonts of the list, made once: thousands of items are measured at a time.
const QFont &bodyFont() {
  static const QFont f = uiFont(BODY_PX);
  return f;
}
const QFont &headFont() {
  static const QFont f = uiFont(HEAD_PX);
  return f;
}
const QFont &noteFont() {
  static const QFont f = uiFont(NOTE_PX);
  return f;
}

// Lays `layout` out in lines of fixed height within `width`; returns the height used.
double layoutLines(QTextLayout &layout, double width, double lineH, Qt::Alignment align) {
  QTextOption option(align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return layoutFixedLines(layout, width, lineH, option).height();
}

QColor pieceInk(PieceStyle style) {
  switch (style) {
  case PieceStyle::Context:
    return tok(Token::Faint);
  case PieceStyle::Removed:
  case PieceStyle::LabelRemoved:
    return tok(Token::Old);
  case PieceStyle::Inserted:
  case PieceStyle::LabelAdded:
    return mix(tok(Token::Ink), tok(Token::New), 0.8);
  case PieceStyle::Moved:
    return tok(Token::Move);
  }
  return tok(Token::Ink);
}

// The light tint behind removed, inserted and moved text; none for context.
QColor pieceTint(PieceStyle style) {
  switch (style) {
  case PieceStyle::Context:
    return Qt::transparent;
  case PieceStyle::Removed:
  case PieceStyle::LabelRemoved:
    return alpha(tok(Token::Old), 0.09);
  case PieceStyle::Inserted:
  case PieceStyle::LabelAdded:
    return alpha(tok(Token::New), 0.12);
  case PieceStyle::Moved:
    return alpha(tok(Token::Move), 0.12);
  }
  return Qt::transparent;
}

// The body of a change item laid out with its piece formats.
struct Body {
  QString text;
  QList<QTextLayout::FormatRange> formats;
};

Body bodyOf(const std::vector<TextPiece> &pieces) {
  Body b;
  for (const TextPiece &piece : pieces) {
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(b.text.size());
    range.length = static_cast<int>(piece.text.size());
    range.format.setForeground(pieceInk(piece.style));
    if (piece.style == PieceStyle::Removed) {
      range.format.setFontStrikeOut(true);
    }
    if (piece.style == PieceStyle::LabelAdded || piece.style == PieceStyle::LabelRemoved) {
      range.format.setFontWeight(550);
    }
    b.formats.append(range);
    b.text += piece.text;
  }
  return b;
}

double bodyLineH() { return BODY_PX * BODY_LINE; }

// The rounded tints behind the pieces, line by line, with 2 px at the sides.
void paintTints(QPainter &p, const QTextLayout &layout, const std::vector<TextPiece> &pieces,
                QPointF at, double lineH) {
  int start = 0;
  for (const TextPiece &piece : pieces) {
    const int end = start + static_cast<int>(piece.text.size());
    const QColor tint = pieceTint(piece.style);
    if (tint.alpha() > 0) {
      for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int s = std::max(start, line.textStart());
        const int e = std::min(end, line.textStart() + line.textLength());
        if (s >= e) {
          continue;
        }
        const double x0 = line.cursorToX(s);
        const double x1 = line.cursorToX(e);
        const double top = at.y() + i * lineH + (lineH - line.height()) / 2 - 1;
        const QRectF r(at.x() + x0 - 2, top, x1 - x0 + 4, line.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(r, 3, 3);
      }
    }
    start = end;
  }
}

// The kind square: the two colours side by side for a replacement.
void paintKindSquare(QPainter &p, const QRectF &r, const QString &type) {
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  p.setPen(Qt::NoPen);
  if (type == QLatin1String("mod")) {
    p.save();
    p.setClipPath(path);
    p.fillRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()), tok(Token::Old));
    p.fillRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), tok(Token::New));
    p.restore();
    return;
  }
  const Token t = type == QLatin1String("add")   ? Token::New
                  : type == QLatin1String("del") ? Token::Old
                                                 : Token::Move;
  p.fillPath(path, tok(t));
}

QColor noteColor(const QString &cls) {
  return tok(cls == QLatin1String("old") ? Token::Old : Token::New);
}

QString emptyTitle() { return tx(QStringLiteral("The two texts are identical")); }
QString emptyText() { return tx(QStringLiteral("No words were added, removed or changed.")); }

QString plainBody(const std::vector<TextPiece> &pieces) {
  QString text;
  for (const TextPiece &piece : pieces) {
    text += piece.text;
  }
  return text;
}

// The height of an item `width` wide, gaps included.
int itemHeight(const ChangeItem &item, double width) {
  switch (item.kind) {
  case ItemKind::Note: {
    QTextLayout layout(item.text, noteFont());
    const double h = layoutLines(layout, width - 2 * NOTE_OUT - 2 * NOTE_IN_X, NOTE_PX * NOTE_LINE,
                                 Qt::AlignLeft);
    return static_cast<int>(std::ceil(NOTE_OUT + 2 * NOTE_IN_Y + h + NOTE_OUT_BOTTOM));
  }
  case ItemKind::Empty: {
    const double inner = width - 2 * EMPTY_IN_X;
    QTextLayout title(emptyTitle(), uiFont(15, 650));
    QTextLayout text(emptyText(), uiFont(UI_SIZE));
    const double h = layoutLines(title, inner, 15 * EMPTY_LINE, Qt::AlignHCenter) + 4 +
                     layoutLines(text, inner, UI_SIZE * EMPTY_LINE, Qt::AlignHCenter);
    return static_cast<int>(std::ceil(2 * EMPTY_IN_Y + h)) + GAP;
  }
  case ItemKind::Change:
    break;
  }
  // Measured without the pieces' colours: they change no width, and one run shapes much faster
  // than five.
  QTextLayout layout(plainBody(item.body), bodyFont());
  const double h = layoutLines(layout, width - 2 * ITEM_SIDE, bodyLineH(), Qt::AlignLeft);
  const double head = QFontMetricsF(headFont()).height();
  return static_cast<int>(std::ceil(ITEM_TOP + head + HEAD_GAP + h + ITEM_BOTTOM)) + GAP;
}

// The width an item is laid out in: the list less its margins and the room of a scroll bar,
// whether it shows or not, so that the bar's coming and going measures nothing again.
double itemWidth(const QListView *list) {
  return list->width() - list->verticalScrollBar()->sizeHint().width() - 2.0 * LIST_PAD;
}

} // namespace

void ChangeListModel::setItems(std::vector<ChangeItem> items) {
  beginResetModel();
  m_items = std::move(items);
  m_firstChange = 0;
  while (m_firstChange < static_cast<int>(m_items.size()) &&
         m_items[static_cast<size_t>(m_firstChange)].kind != ItemKind::Change) {
    ++m_firstChange;
  }
  endResetModel();
}

int ChangeListModel::rowOfIndex(int index) const {
  const int row = m_firstChange + index;
  return index >= 0 && row < static_cast<int>(m_items.size()) ? row : -1;
}

int ChangeListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QString itemAccessibleText(const ChangeItem &item) {
  switch (item.kind) {
  case ItemKind::Note:
    return item.text;
  case ItemKind::Empty:
    return emptyTitle() + QStringLiteral(". ") + emptyText();
  case ItemKind::Change:
    break;
  }
  return QStringLiteral("%1. %2, %3: %4")
      .arg(item.index + 1)
      .arg(kindLabel(item.type), item.place, plainBody(item.body));
}

QVariant ChangeListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_items.size())) {
    return {};
  }
  const ChangeItem &it = item(index.row());
  switch (role) {
  case Qt::DisplayRole:
  case Qt::AccessibleTextRole:
    return itemAccessibleText(it);
  case IndexRole:
    return it.index;
  default:
    return {};
  }
}

Qt::ItemFlags ChangeListModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  // Notes and the empty state are read, not chosen.
  return item(index.row()).kind == ItemKind::Change ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                    : Qt::ItemIsEnabled;
}

ChangeItemDelegate::ChangeItemDelegate(const ViewState &state, QObject *parent)
    : QStyledItemDelegate(parent), m_state(state) {}

void ChangeItemDelegate::forget() { m_heights.clear(); }

QSize ChangeItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  const auto *model = static_cast<const ChangeListModel *>(index.model());
  const double width = option.widget ? itemWidth(static_cast<const QListView *>(option.widget))
                                     : option.rect.width();
  const int row = index.row();
  if (static_cast<int>(width) != m_heightsWidth) {
    m_heightsWidth = static_cast<int>(width);
    m_heights.clear();
  }
  // Changes by their hunk, so that another filter measures nothing again; notes by their row.
  const ChangeItem &item = model->item(row);
  const qint64 key = item.kind == ItemKind::Change ? item.hunk : -1 - qint64(row);
  auto it = m_heights.find(key);
  if (it == m_heights.end()) {
    it = m_heights.emplace(key, itemHeight(item, width)).first;
  }
  int h = it->second;
  if (row == 0) {
    h += LIST_PAD;
  }
  if (row == model->rowCount() - 1) {
    h += LIST_PAD - GAP;
  }
  return {static_cast<int>(width), h};
}

void ChangeItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
  const auto *model = static_cast<const ChangeListModel *>(index.model());
  const ChangeItem &item = model->item(index.row());
  const Theme &t = theme();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  QRectF r(option.rect);
  r.adjust(LIST_PAD, index.row() == 0 ? LIST_PAD : 0, -LIST_PAD,
           index.row() == model->rowCount() - 1 ? -(LIST_PAD - GAP) : 0);
  r.setBottom(r.bottom() - GAP + 1);
  if (option.widget) {
    // The width the item was measured at.
    r.setWidth(itemWidth(static_cast<const QListView *>(option.widget)));
  }

  if (item.kind == ItemKind::Note) {
    const QRectF box = r.adjusted(NOTE_OUT, NOTE_OUT, -NOTE_OUT, -(NOTE_OUT_BOTTOM - GAP));
    const QColor c = noteColor(item.cls);
    p->setPen(QPen(alpha(c, 0.35), 1));
    p->setBrush(alpha(c, 0.08));
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), RADIUS_M, RADIUS_M);
    QTextLayout layout(item.text, noteFont());
    layoutLines(layout, box.width() - 2 * NOTE_IN_X, NOTE_PX * NOTE_LINE, Qt::AlignLeft);
    p->setPen(c);
    layout.draw(p, box.topLeft() + QPointF(NOTE_IN_X, NOTE_IN_Y));
    p->restore();
    return;
  }
  if (item.kind == ItemKind::Empty) {
    const double inner = r.width() - 2 * EMPTY_IN_X;
    QTextLayout title(emptyTitle(), uiFont(15, 650));
    const double th = layoutLines(title, inner, 15 * EMPTY_LINE, Qt::AlignHCenter);
    QTextLayout text(emptyText(), uiFont(UI_SIZE));
    layoutLines(text, inner, UI_SIZE * EMPTY_LINE, Qt::AlignHCenter);
    p->setPen(t.color(Token::Ink));
    title.draw(p, r.topLeft() + QPointF(EMPTY_IN_X, EMPTY_IN_Y));
    p->setPen(t.color(Token::Muted));
    text.draw(p, r.topLeft() + QPointF(EMPTY_IN_X, EMPTY_IN_Y + th + 4));
    p->restore();
    return;
  }

  // The frame: current, lit or under the pointer.
  const bool current = item.index >= 0 && item.index == m_state.current();
  const int hovered = m_state.hovered();
  const bool lit = hovered >= 0 && (hovered == item.hunk || hovered == item.partner);
  const bool underPointer = option.state & QStyle::State_MouseOver;
  const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
  if (current) {
    p->setPen(QPen(alpha(t.color(Token::Focus), 0.14), 3));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(frame.adjusted(-1, -1, 1, 1), RADIUS_M + 1, RADIUS_M + 1);
    p->setPen(QPen(t.color(Token::Focus), 1));
    p->setBrush(t.paperSurface());
    p->drawRoundedRect(frame, RADIUS_M, RADIUS_M);
  } else if (lit || underPointer) {
    p->setPen(QPen(t.color(Token::Line), 1));
    p->setBrush(t.paperSurface());
    p->drawRoundedRect(frame, RADIUS_M, RADIUS_M);
  }
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    p->setPen(QPen(t.color(Token::Focus), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(frame.adjusted(1, 1, -1, -1), RADIUS_M - 1, RADIUS_M - 1);
  }

  // The head: number, kind square and label, the place at the right.
  const QFontMetricsF hm(headFont());
  const double headY = r.top() + ITEM_TOP;
  const double baseline = headY + hm.ascent();
  double x = r.left() + ITEM_SIDE;
  const QString number = QString::number(item.index + 1);
  p->setFont(headFont());
  p->setPen(t.color(Token::Faint));
  p->drawText(QPointF(x, baseline), number);
  x += std::max(hm.horizontalAdvance(number), 1.6 * hm.averageCharWidth()) + 8;
  paintKindSquare(*p, QRectF(x, headY + (hm.height() - SQUARE) / 2, SQUARE, SQUARE), item.type);
  x += SQUARE + 6;
  QFont kindFont = uiFont(HEAD_PX, 600);
  p->setFont(kindFont);
  p->setPen(t.color(Token::Ink));
  p->drawText(QPointF(x, baseline), kindLabel(item.type));
  p->setFont(headFont());
  p->setPen(t.color(Token::Muted));
  const double placeW = hm.horizontalAdvance(item.place);
  p->drawText(QPointF(r.right() - ITEM_SIDE - placeW, baseline), item.place);

  // The body.
  const Body body = bodyOf(item.body);
  QTextLayout layout(body.text, bodyFont());
  layout.setFormats(body.formats);
  layoutLines(layout, r.width() - 2 * ITEM_SIDE, bodyLineH(), Qt::AlignLeft);
  const QPointF at(r.left() + ITEM_SIDE, headY + hm.height() + HEAD_GAP);
  paintTints(*p, layout, item.body, at, bodyLineH());
  p->setPen(t.color(Token::Ink));
  layout.draw(p, at);
  p->restore();
}

ChangeListView::ChangeListView(ViewState &state, QWidget *parent)
    : QListView(parent), m_state(state), m_model(new ChangeListModel(this)) {
  setObjectName(QStringLiteral("list"));
  setAccessibleName(tx(QStringLiteral("List of changes")));
  setModel(m_model);
  m_delegate = new ChangeItemDelegate(state, this);
  setItemDelegate(m_delegate);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  viewport()->setAttribute(Qt::WA_Hover);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  // Thousands of changes are measured in slices between events, so the first ones show at once.
  setLayoutMode(QListView::Batched);
  setBatchSize(100);
  connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
    const int n = index.data(ChangeListModel::IndexRole).toInt();
    if (n >= 0) {
      emit goToRequested(n);
    }
  });
  connect(&state, &ViewState::currentChanged, this, [this](int index) {
    viewport()->update();
    reveal(index, false);
  });
  connect(&state, &ViewState::hoveredChanged, viewport(), qOverload<>(&QWidget::update));
  connect(&theme(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
}

void ChangeListView::setItems(std::vector<ChangeItem> items, bool sameComparison) {
  if (!sameComparison) {
    m_delegate->forget();
  }
  m_model->setItems(std::move(items));
}

void ChangeListView::reveal(int index, bool smooth) {
  const int row = m_model->rowOfIndex(index);
  if (row < 0) {
    return;
  }
  const QModelIndex mi = m_model->index(row);
  setCurrentIndex(mi);
  if (!visualRect(mi).isValid()) {
    // Not measured yet: shown once the layout has reached it.
    m_pendingReveal = index;
    return;
  }
  m_pendingReveal = -1;
  if (!smooth) {
    scrollTo(mi, QAbstractItemView::EnsureVisible);
    return;
  }
  QScrollBar *bar = verticalScrollBar();
  const int from = bar->value();
  scrollTo(mi, QAbstractItemView::EnsureVisible);
  const int to = bar->value();
  if (from == to) {
    return;
  }
  bar->setValue(from);
  auto *glide = new QPropertyAnimation(bar, "value", this);
  glide->setDuration(220);
  glide->setEasingCurve(QEasingCurve::OutCubic);
  glide->setStartValue(from);
  glide->setEndValue(to);
  glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChangeListView::updateGeometries() {
  QListView::updateGeometries();
  if (m_pendingReveal >= 0) {
    const QModelIndex mi = m_model->index(m_model->rowOfIndex(m_pendingReveal));
    if (mi.isValid() && visualRect(mi).isValid()) {
      reveal(m_pendingReveal, false);
    }
  }
}

void ChangeListView::hoverAt(const QPoint &pos) {
  const QModelIndex index = indexAt(pos);
  const int row = index.isValid() ? index.row() : -1;
  if (row == m_hoveredRow) {
    return;
  }
  m_hoveredRow = row;
  const int hunk = row >= 0 ? m_model->item(row).hunk : -1;
  m_state.setHovered(hunk);
  viewport()->update();
}

void ChangeListView::mouseMoveEvent(QMouseEvent *event) {
  QListView::mouseMoveEvent(event);
  hoverAt(event->position().toPoint());
}

void ChangeListView::leaveEvent(QEvent *event) {
  QListView::leaveEvent(event);
  if (m_hoveredRow >= 0) {
    m_hoveredRow = -1;
    m_state.setHovered(-1);
    viewport()->update();
  }
}

void ChangeListView::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
       event->key() == Qt::Key_Space) &&
      currentIndex().isValid()) {
    const int n = currentIndex().data(ChangeListModel::IndexRole).toInt();
    if (n >= 0) {
      emit goToRequested(n);
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

void ChangeListView::resizeEvent(QResizeEvent *event) {
  // Item heights follow the width: lay the list out again.
  QListView::resizeEvent(event);
  scheduleDelayedItemsLayout();
}

void ChangeListView::paintEvent(QPaintEvent *event) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), tok(Token::Chrome));
  p.end();
  QListView::paintEvent(event);
}

} // namespace tessaro
