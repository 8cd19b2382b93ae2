// The change panel at the right of the workspace: the title with the number of changes, the word
// line, the filter chips, the list of changes and the foot with the keys. It sets the list of
// listed ids that the buttons and keys step through, and clamps the current change to it.
#pragma once

#include "nav/change_list.h"
#include "ui/buttons.h"

#include <QWidget>

class QLabel;

namespace tessaro {

class ChangeListView;
class ViewState;

// A filter chip: dot, label and count in a pill; pressed while its filter is active.
class FilterChip : public ThemedButton {
  Q_OBJECT
public:
  FilterChip(const QString &filter, int count, QWidget *parent = nullptr);
  const QString &filter() const { return m_filter; }
  int count() const { return m_count; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_filter;
  int m_count;
};

class ChangePanel : public QWidget {
  Q_OBJECT
public:
  explicit ChangePanel(ViewState &state, QWidget *parent = nullptr);

  // Rebuilds the whole panel for a comparison: counts, title, word line, chips and list, with the
  // pages of each change from the two drawings (either may be missing before the first drawing).
  void renderPanel(const ComparisonResult &result, const DocumentModel &a, const DocumentModel &b,
                   const HunkPages &pages = {});

  // The ids listed under the filter in force: what the buttons and keys step through.
  const std::vector<int> &view() const { return m_view; }
  const ChangeCounts &counts() const { return m_counts; }
  // The items as listed, notes first: the printed list of changes reuses them.
  const std::vector<ChangeItem> &items() const;
  QString title() const;
  QString wordLine() const; // as shown, without its colours
  std::vector<FilterChip *> chips() const;
  ChangeListView *list() const { return m_list; }

signals:
  // A listed change chosen by click or Enter: make it current and bring it into view.
  void goToRequested(int index);
  // The listed ids changed (a new comparison or another filter).
  void viewChanged();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();
  void refreshHead();

  ViewState &m_state;
  std::vector<Hunk> m_hunks;
  std::vector<ChangeItem> m_notes;  // note items and the empty state
  std::vector<ChangeItem> m_byHunk; // the item of every listable hunk, by id
  ChangeCounts m_counts;
  std::vector<int> m_view;
  bool m_newComparison = false; // the next rebuild shows other changes than the last
  QWidget *m_head;
  QLabel *m_title;
  QLabel *m_words;
  QWidget *m_chipRow;
  ChangeListView *m_list;
  QWidget *m_foot;
};

} // namespace tessaro
