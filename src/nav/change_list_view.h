// The list of the change panel: a model over the item records and the view that shows them
// through the item delegate, so thousands of changes cost no widget each.
#pragma once

#include "views/change_list.h"

#include <QAbstractListModel>
#include <QListView>

namespace tessaro {

class ChangeItemDelegate;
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

// The wording of an item as plain text: a note's sentence, or the change's body.
QString itemPlainText(const ChangeItem &item);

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
  void contextMenuEvent(QContextMenuEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void updateGeometries() override;

private:
  void hoverAt(const QPoint &pos);
  // Puts the wording of the item at `row` on the clipboard.
  void copyRow(int row);

  ViewState &m_state;
  ChangeListModel *m_model;
  ChangeItemDelegate *m_delegate;
  int m_hoveredRow = -1;
  int m_pendingReveal = -1; // a list position to show once it is laid out
};

} // namespace tessaro
