// The workspace's chrome around the two panes: both pane heads, the change panel, the gutter's
// sync button, the panel toggle, the keys, the revisions hint and the change tooltip, placed into
// the areas the workspace gives them. It fills them after every render pass and turns their
// clicks and keys into requests that the window carries out.
#pragma once

#include "core/records.h"
#include "views/change_list.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

class QAbstractButton;
class QSettings;
class QWidget;

namespace tessaro {

class ChangePanel;
class ChangeTip;
class IconButton;
class PaneHead;
class PanelSwitch;
class RevisionsHint;
class SimilarityMeter;
class ViewState;
class WorkspaceKeys;
struct TipContent;

// Where the chrome goes and what of the window it uses.
struct ChromeHosts {
  QWidget *window = nullptr;
  std::array<QWidget *, 2> heads{}; // the pane head areas, 48 px high
  QWidget *panel = nullptr;         // the panel column
  QWidget *gutterHead = nullptr;    // holds the sync button beside the invert button
  QAbstractButton *panelButton = nullptr;
  SimilarityMeter *meter = nullptr;
  std::function<void(const QString &)> toast;
  std::function<bool()> workspaceShown;
  std::function<bool()> dialogOpen;
};

class WorkspaceChrome : public QObject {
  Q_OBJECT
public:
  WorkspaceChrome(ViewState &state, QSettings &store, const ChromeHosts &hosts,
                  QObject *parent = nullptr);
  ~WorkspaceChrome() override;

  // Fills both heads, the meter and the change panel for a render pass.
  void render(const std::array<Side, 2> &sides, const ComparisonResult &result,
              const HunkPages &pages = {});
  // Offers the one-time explanation of the first revisions selector, at the end of a run.
  void showRevisionsHint();
  // The page label of pane `side`: `page` from 0 of `total` pages.
  void setPage(int side, int page, int total);

  // The tooltip of a change under the pointer, in window coordinates.
  void showTip(const TipContent &content, QPoint pointer);
  void moveTip(QPoint pointer);
  void hideTip();

  // The keyboard's order through the workspace after `before` (the top bar's last control):
  // each pane's head then its pages, the gutter between them, the panel last.
  void orderFocus(QWidget *before, const std::array<QWidget *, 2> &panes, QWidget *gutterHead);

  PaneHead *head(int side) const { return m_heads[static_cast<size_t>(side)]; }
  ChangePanel *panel() const { return m_panel; }
  IconButton *syncButton() const { return m_sync; } // null without a gutter head
  PanelSwitch *panelSwitch() const { return m_panelSwitch; }
  RevisionsHint *revisionsHint() const { return m_hint; }
  ChangeTip *tip() const { return m_tip; }

signals:
  // A change of the list chosen: make it current and bring it into view.
  void goToRequested(int index);
  // J/N (+1) or K/P (-1).
  void stepRequested(int d);
  void zoomStepRequested(int d);
  // The revisions selector of pane `side`: compare again with `mode`, keeping the scroll.
  void modeChosen(int side, RevisionMode mode);
  // A page button of pane `side`.
  void pageStepRequested(int side, int d);
  // The panel was shown or hidden: lay the workspace out and rescale the panes.
  void panelChanged();

private:
  ViewState &m_state;
  std::array<PaneHead *, 2> m_heads{};
  ChangePanel *m_panel;
  IconButton *m_sync;
  PanelSwitch *m_panelSwitch = nullptr;
  RevisionsHint *m_hint;
  ChangeTip *m_tip;
  WorkspaceKeys *m_keys;
  SimilarityMeter *m_meter;
  std::function<void(const QString &)> m_toast;
};

} // namespace tessaro
