// The list of the change panel: a model over the item records and a delegate that paints each
// item from its record, so thousands of changes cost no widget each.
#pragma once

#include "views/change_list.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <unordered_map>

namespace tessaro {

class ViewState;

class ChangeListModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  enum Role { IndexRole = Qt::UserRole + 1 };

  void setItems(std::vector<ChangeItem> items);
  const std::vector<ChangeItem> &items() const { return m_items; }
  const ChangeItem &item(int row) const { return m_items[static_cast<size_t>(row)]; }
  // The row of the change at list position `index`, -1 when it is not listed.
  int rowOfIndex(int index) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
  std::vector<ChangeItem> m_items;
  int m_firstChange = 0; // rows before it are notes and the empty-state item
};

// What an item reads out: number, kind, place and its text.
QString itemAccessibleText(const ChangeItem &item);

class ChangeItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  ChangeItemDelegate(const ViewState &state, QObject *parent = nullptr);

  void paint(QPainter *p, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // Drops the measured heights (another comparison).
  void forget();

private:
  const ViewState &m_state;
  // Item heights at one width, measured once: layouts ask for every item again and again.
  mutable std::unordered_map<qint64, int> m_heights;
  mutable int m_heightsWidth = -1;
};

// The list itself: scrolls on its own; entering an item lights its change, a click or Enter
// brings it into view.
class ChangeListView : public QListView {
  Q_OBJECT
public:
  ChangeListView(ViewState &state, QWidget *parent = nullptr);

  ChangeListModel *changes() const { return m_model; }
  // New items; `sameComparison` when only the filter changed, so their heights are known.
  void setItems(std::vector<ChangeItem> items, bool sameComparison);
  // Scrolls the least distance that shows the item at list position `index`.
  void reveal(int index, bool smooth);

signals:
  void goToRequested(int index);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void updateGeometries() override;

private:
  void hoverAt(const QPoint &pos);

  ViewState &m_state;
  ChangeListModel *m_model;
  ChangeItemDelegate *m_delegate;
  int m_hoveredRow = -1;
  int m_pendingReveal = -1; // a list position to show once it is laid out
};

} // namespace tessaro
