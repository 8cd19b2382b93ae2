/*
 * Turns key presses in one window into navigation signals. An event filter on the whole
 * application sees each press, drops those whose target lies outside the window, gathers the focus
 * and the two callbacks' answers into a context and lets keyAction choose. A chosen action is
 * emitted as a signal and the event ends there; without one the event goes on to its target.
 */
#include "nav/keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tessaro {

KeyAction keyAction(const QString &text, Qt::KeyboardModifiers modifiers,
                    const KeyContext &context) {
  // Shift is not tested, so a capital "J", or a "+" that needs Shift on the user's layout, still
  // acts.
  if (context.textField ||
      (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
    return KeyAction::None;
  }
  if (context.dialogOpen || !context.workspaceShown) {
    return KeyAction::None;
  }
  const QString k = text.toLower();
  if (k == QLatin1String("j") || k == QLatin1String("n")) {
    return KeyAction::Next;
  }
  if (k == QLatin1String("k") || k == QLatin1String("p")) {
    return KeyAction::Previous;
  }
  if (k == QLatin1String("s")) {
    return KeyAction::ToggleSync;
  }
  if (k == QLatin1String("+") || k == QLatin1String("=")) {
    return KeyAction::ZoomIn;
  }
  if (k == QLatin1String("-")) {
    return KeyAction::ZoomOut;
  }
  return KeyAction::None;
}

bool isTextField(const QWidget *w) {
  if (!w) {
    return false;
  }
  if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
    return combo->isEditable();
  }
  // A read-only editor can hold the focus without taking text, so the keys keep working there.
  if (const auto *edit = qobject_cast<const QTextEdit *>(w)) {
    return !edit->isReadOnly();
  }
  if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
    return !plain->isReadOnly();
  }
  return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

WorkspaceKeys::WorkspaceKeys(QWidget *window, std::function<bool()> workspaceShown,
                             std::function<bool()> dialogOpen, QObject *parent)
    : QObject(parent), m_window(window), m_workspaceShown(std::move(workspaceShown)),
      m_dialogOpen(std::move(dialogOpen)) {
  // A filter on the window alone would miss presses delivered straight to its child widgets.
  qApp->installEventFilter(this);
}

WorkspaceKeys::~WorkspaceKeys() { qApp->removeEventFilter(this); }

bool WorkspaceKeys::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  // The application filter also sees objects that are no widgets, such as the native QWindow; the
  // cast skips them, so a press is acted on at the widget stage only.
  auto *target = qobject_cast<QWidget *>(watched);
  if (!target || target->window() != m_window) {
    return false;
  }
  const auto *key = static_cast<QKeyEvent *>(event);
  KeyContext context;
  context.textField = isTextField(QApplication::focusWidget());
  // Calling an empty std::function would throw, so a missing callback counts as false; without
  // workspaceShown no key acts.
  context.dialogOpen = m_dialogOpen && m_dialogOpen();
  context.workspaceShown = m_workspaceShown && m_workspaceShown();
  const KeyAction action = keyAction(key->text(), key->modifiers(), context);
  switch (action) {
  case KeyAction::None:
    return false;
  case KeyAction::Next:
    emit next();
    break;
  case KeyAction::Previous:
    emit previous();
    break;
  case KeyAction::ToggleSync:
    emit toggleSync();
    break;
  case KeyAction::ZoomIn:
    emit zoomStep(1);
    break;
  case KeyAction::ZoomOut:
    emit zoomStep(-1);
    break;
  }
  // Handled here: neither the focused control nor its parents see it.
  return true;
}

} // namespace tessaro
