// The tooltip of the change under the pointer over the pages: its kind in bold, then what changed,
// in a dark box that follows the pointer and never takes it.
#pragma once

#include "nav/change_list.h"

#include <QWidget>

namespace tessaro {

inline constexpr int TIP_SNIPPET = 120;

struct TipContent {
  QString kind;                // the kind label
  std::vector<TextPiece> body; // Context is plain text here
  QString detail;              // a visual hunk's detail, on a line of its own
};
// What the tooltip of hunk `h` says.
TipContent tipContent(const Hunk &h, const DocumentModel &a, const DocumentModel &b);

// Where a tooltip of `size` goes for a pointer at `pointer` in a window of `window` size: 14 px
// right of the pointer but 12 px clear of the right edge; 18 px below it, or above it when it
// would pass the bottom.
QPoint tipPosition(QPoint pointer, QSize size, QSize window);

class ChangeTip : public QWidget {
  Q_OBJECT
public:
  explicit ChangeTip(QWidget *window);

  void showTip(const TipContent &content, QPoint pointer); // window coordinates
  void moveTip(QPoint pointer);
  void hideTip();
  QRect bubbleGeometry() const; // in window coordinates
  const TipContent &content() const { return m_content; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QSize bubbleSize() const;

  TipContent m_content;
};

} // namespace tessaro
