/*
 * Decides whether a side panel shows and how wide its column is, with separate marks for wide and
 * narrow windows, so a choice made in one layout leaves the other alone. The switch keeps its
 * button in step with the result and signals after each choice and each crossing between the
 * layouts.
 */
#include "nav/panel_toggle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

namespace tessaro {

bool panelVisible(const PanelMarks &marks, int windowWidth) {
  // With both marks off, a wide window shows the panel and a narrow one hides it.
  return windowWidth >= WIDE_LAYOUT ? !marks.noPanel : marks.showPanel;
}

void setPanel(PanelMarks &marks, bool show, int windowWidth) {
  if (windowWidth >= WIDE_LAYOUT) {
    marks.noPanel = !show;
  } else {
    marks.showPanel = show;
  }
}

int panelColumn(const PanelMarks &marks, int windowWidth) {
  if (!panelVisible(marks, windowWidth)) {
    return 0;
  }
  return windowWidth >= WIDE_LAYOUT ? PANEL_COLUMN_WIDE : PANEL_COLUMN_NARROW;
}

PanelSwitch::PanelSwitch(QWidget *window, QAbstractButton *button, QObject *parent)
    : QObject(parent), m_window(window), m_button(button), m_wide(window->width() >= WIDE_LAYOUT) {
  m_button->setCheckable(true);
  m_button->setChecked(visible());
  // The click has already flipped the button: its new state is the panel's.
  connect(m_button, &QAbstractButton::clicked, this, [this](bool checked) { setPanel(checked); });
  m_window->installEventFilter(this);
}

void PanelSwitch::setPanel(bool show) {
  tessaro::setPanel(m_marks, show, m_window->width());
  // setChecked() does not emit clicked, so this does not lead back into setPanel().
  m_button->setChecked(visible());
  emit changed();
}

bool PanelSwitch::visible() const { return panelVisible(m_marks, m_window->width()); }

int PanelSwitch::column() const { return panelColumn(m_marks, m_window->width()); }

bool PanelSwitch::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_window && event->type() == QEvent::Resize) {
    const bool wide = m_window->width() >= WIDE_LAYOUT;
    // Resizing within one layout cannot change the answer, so nothing is signalled until the limit
    // is crossed.
    if (wide != m_wide) {
      m_wide = wide;
      m_button->setChecked(visible());
      emit changed();
    }
  }
  return false;
}

} // namespace tessaro
