// What the toolbar controls decide themselves: synchronised scrolling switched with its toast and
// button, the counter's text and the zoom value.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tessaro {

class IconButton;
class ViewState;

// "Scorrimento sincronizzato attivo" or "Scorrimento indipendente".
QString syncToast(bool on);
// Sets synchronised scrolling and tells the user.
void setSync(ViewState &state, bool on, const std::function<void(const QString &)> &toast);

// The gutter's sync button ("syncBtn"): pressed while synchronised scrolling is on; a click
// switches it through `setSync`.
IconButton *makeSyncButton(ViewState &state, std::function<void(const QString &)> toast,
                           QWidget *parent, int diameter = 28);

// The counter: the current number ("–" for none) and "di {n}", or "nessuna" for an empty list.
struct CounterText {
  QString number; // empty when the list is empty
  QString total;  // "di 12", or "nessuna"
};
CounterText counterText(int current, int count);

// "105%"
QString zoomText(double zoom);

// The list position a step of `d` (+1 next, -1 previous) goes to, wrapping around; the previous
// step from no current change goes to the last. -1 for an empty list.
int stepChange(int current, int count, int d);

} // namespace tessaro
