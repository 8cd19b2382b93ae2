// The workspace's keys, one handler for the whole window: J/N and K/P step through the changes,
// S switches synchronised scrolling, + / = and - zoom. Keys typed into a text field, held with
// Control, Command or Alt, or pressed while the similarity question is shown (which answers Escape
// itself with "Cambia file") are left alone.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace tessaro {

enum class KeyAction { None, Next, Previous, ToggleSync, ZoomIn, ZoomOut };

struct KeyContext {
  bool textField = false;      // the focus is in a text field
  bool dialogOpen = false;     // the similarity question is shown
  bool workspaceShown = false; // else the landing screen
};

// What a key does; `text` is the typed text, compared in lower case.
KeyAction keyAction(const QString &text, Qt::KeyboardModifiers modifiers,
                    const KeyContext &context);

// Whether `w` takes typed text (line and text editors, editable boxes).
bool isTextField(const QWidget *w);

class WorkspaceKeys : public QObject {
  Q_OBJECT
public:
  // Watches the key presses of `window` and everything in it.
  WorkspaceKeys(QWidget *window, std::function<bool()> workspaceShown,
                std::function<bool()> dialogOpen, QObject *parent = nullptr);
  ~WorkspaceKeys() override;

signals:
  void next();
  void previous();
  void toggleSync();
  void zoomStep(int d); // +1 or -1

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *m_window;
  std::function<bool()> m_workspaceShown;
  std::function<bool()> m_dialogOpen;
};

} // namespace tessaro
