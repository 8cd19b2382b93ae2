// The tracked-revisions selector of a Word side's pane head: "Accettate" and "Rifiutate" as a
// two-button segmented control on a light track.
#pragma once

#include "core/records.h"
#include "ui/buttons.h"

#include <QWidget>

namespace tessaro {

// One half of the segmented selector.
class SegmentButton : public ThemedButton {
  Q_OBJECT
public:
  SegmentButton(const QString &text, QWidget *parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The "Accettate" / "Rifiutate" selector on its light track.
class RevisionSelector : public QWidget {
  Q_OBJECT
public:
  explicit RevisionSelector(QWidget *parent = nullptr);
  void setMode(RevisionMode mode);
  SegmentButton *accepted() const { return m_accept; }
  SegmentButton *rejected() const { return m_reject; }

signals:
  // A click on the button of the mode the side is not in.
  void modeChosen(RevisionMode mode);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  SegmentButton *m_accept;
  SegmentButton *m_reject;
  RevisionMode m_mode = RevisionMode::Accept;
};

} // namespace tessaro
