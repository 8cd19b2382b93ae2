/*
 * Keeps the item records in a flat list model and handles the pointer, keys, copying and scrolling
 * of the view that shows them. Hovering is written to the shared view state, while a click or
 * Enter only emits a request; the list moves when the state reports a new current change. Since
 * rows are laid out in batches, a change to be shown may have no place yet; its position then
 * waits until a geometry update finds the row laid out.
 */
#include "nav/change_list_view.h"

#include "core/strings.h"
#include "nav/change_list_item.h"
#include "nav/view_state.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace tessaro {
namespace {

constexpr int LAYOUT_SLICE = 16;

} // namespace

void ChangeListModel::setItems(std::vector<ChangeItem> items) {
  beginResetModel();
  m_items = std::move(items);
  // Counts the leading rows that are not changes. This relies on the changes following in one
  // block, and is done before endResetModel() so that views reading the new rows find it right.
  // Without any change it ends up equal to the row count, and rowOfIndex() gives -1 for every
  // position.
  m_firstChange = 0;
  while (m_firstChange < static_cast<int>(m_items.size()) &&
         m_items[static_cast<size_t>(m_firstChange)].kind != ItemKind::Change) {
    ++m_firstChange;
  }
  endResetModel();
}

int ChangeListModel::rowOfIndex(int index) const {
  const int row = m_firstChange + index;
  // With 2 notes and 5 changes, position 3 is row 5, and position 5 gives row 7, past the end, so
  // -1. A position of -1 would land on a note without the first test.
  return index >= 0 && row < static_cast<int>(m_items.size()) ? row : -1;
}

int ChangeListModel::rowCount(const QModelIndex &parent) const {
  // Rows have no children, so a valid parent must report 0.
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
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
  // The highlight comes from the view state through the delegate, not from Qt's selection. The
  // current index still works and tells the keys which row they act on.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Without tracking, move events would come only while a button is held down.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  viewport()->setAttribute(Qt::WA_Hover);
  // paintEvent() fills the background itself.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  // Thousands of changes are measured in slices between events, so the first ones show at once
  // and no frame waits on the rest: measuring an item's wrapped text takes up to 0.15 ms, so a
  // slice of 16 stays within a few milliseconds.
  setLayoutMode(QListView::Batched);
  setBatchSize(LAYOUT_SLICE);
  connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
    const int n = index.data(ChangeListModel::IndexRole).toInt();
    if (n >= 0) {
      emit goToRequested(n);
    }
  });
  connect(&state, &ViewState::currentChanged, this, [this](int index) {
    // The whole viewport, because the item that was current has to lose its frame too, even when
    // the new one is not listed.
    viewport()->update();
    reveal(index, false);
  });
  connect(&state, &ViewState::hoveredChanged, viewport(), qOverload<>(&QWidget::update));
  connect(&theme(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
}

void ChangeListView::setItems(std::vector<ChangeItem> items, bool sameComparison) {
  if (!sameComparison) {
    // Before the model reset, since the view measures again after it and would find the old
    // heights.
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
  // scrollTo() is used to find the target: it jumps, the new value is read, and the bar is set
  // back before the glide starts. If nothing moved, the item was already in view.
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
  // The layout of further batches leads here, so a waiting position is tried again until its row
  // has a place. A position that is not listed gives an invalid index and goes on waiting.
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
  // Moves within one row end here, so the state is not set again for each pixel.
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
  // Only when this list had a row under the pointer, so that leaving it does not clear a hover set
  // from elsewhere.
  if (m_hoveredRow >= 0) {
    m_hoveredRow = -1;
    m_state.setHovered(-1);
    viewport()->update();
  }
}

QString itemPlainText(const ChangeItem &item) {
  if (item.kind != ItemKind::Change) {
    return item.text;
  }
  QString text;
  for (const TextPiece &piece : item.body) {
    text += piece.text;
  }
  // Runs of white space, line breaks included, become single spaces and the ends are trimmed, so a
  // change is copied as one line. A note's text is returned as it is.
  return text.simplified();
}

void ChangeListView::copyRow(int row) {
  // The row may come from a menu that stayed open while the list got other items, so it is checked
  // again here.
  if (row >= 0 && row < m_model->rowCount()) {
    QGuiApplication::clipboard()->setText(itemPlainText(m_model->item(row)));
  }
}

void ChangeListView::contextMenuEvent(QContextMenuEvent *event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) {
    return;
  }
  QMenu menu(this);
  // Captures the row number instead of the model index, which a model reset would make invalid.
  menu.addAction(tx(QStringLiteral("Copy")), this, [this, row = index.row()] { copyRow(row); });
  menu.exec(event->globalPos());
}

void ChangeListView::keyPressEvent(QKeyEvent *event) {
  // Validity is tested here and below because an invalid index yields an empty value, whose
  // toInt() is 0, the position of the first change.
  if (event == QKeySequence::Copy && currentIndex().isValid()) {
    copyRow(currentIndex().row());
    event->accept();
    return;
  }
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
  // Delayed, so several resizes in a row lead to one layout. The cached heights need no clearing
  // here: sizeHint() drops them when it sees another width.
  scheduleDelayedItemsLayout();
}

void ChangeListView::paintEvent(QPaintEvent *event) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), tok(Token::Chrome));
  // Ended before the base class opens its own painter, as a widget can have only one active at a
  // time.
  p.end();
  QListView::paintEvent(event);
}

} // namespace tessaro
