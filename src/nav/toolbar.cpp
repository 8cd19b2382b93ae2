/*
 * Switches synchronised scrolling and words the toolbar's texts. The button and the workspace's
 * key both go through `setSync`, which writes the state before it shows the toast.
 */
#include "nav/toolbar.h"

#include "core/strings.h"
#include "nav/view_state.h"
#include "ui/buttons.h"

#include <cmath>

namespace tessaro {

QString syncToast(bool on) {
  return on ? tx(QStringLiteral("Synchronized scrolling on"))
            : tx(QStringLiteral("Independent scrolling"));
}

void setSync(ViewState &state, bool on, const std::function<void(const QString &)> &toast) {
  state.setSync(on);
  if (toast) {
    toast(syncToast(on));
  }
}

IconButton *makeSyncButton(ViewState &state, std::function<void(const QString &)> toast,
                           QWidget *parent, int diameter) {
  auto *button =
      new IconButton(Icon::Sync, QStringLiteral("Scorrimento sincronizzato"), parent, diameter, 16);
  button->setObjectName(QStringLiteral("syncBtn"));
  button->setCheckable(true);
  button->setChecked(state.sync());
  // A click has already flipped the checkable button, so the new value is taken from the state.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&state, toast = std::move(toast)] { setSync(state, !state.sync(), toast); });
  // `setChecked` doesn't emit `clicked`, so following the state can't start another switch.
  QObject::connect(&state, &ViewState::syncChanged, button, &QAbstractButton::setChecked);
  return button;
}

CounterText counterText(int current, int count) {
  if (count <= 0) {
    return {QString(), tx(QStringLiteral("none"))};
  }
  return {current >= 0 ? QString::number(current + 1) : QStringLiteral("–"),
          tx(QStringLiteral("of {n}"), {{QStringLiteral("n"), QString::number(count)}})};
}

QString zoomText(double zoom) {
  // Rounds because 1.15 * 100 falls just below 115 in floating point.
  return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

int stepChange(int current, int count, int d) {
  if (count <= 0) {
    return -1;
  }
  // Without this case, -1 with `d` -1 would give `count - 2`.
  if (current < 0 && d < 0) {
    return count - 1;
  }
  // C++ remainders keep the sign: 0 - 1 with 5 changes gives -1, then 4.
  return ((current + d) % count + count) % count;
}

} // namespace tessaro
