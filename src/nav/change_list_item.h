// How one item of the change list looks: painted from its record (number, kind, place, text in
// context; a note; the empty state) and measured once for each width.
#pragma once

#include "nav/change_list.h"

#include <QStyledItemDelegate>

#include <unordered_map>

namespace tessaro {

class ViewState;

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

} // namespace tessaro
