// One pane's scroller: the column of a side's pages at the common zoom, painted through the page
// painter, only where it is visible. PDF pages get their images 60 ms after the last scroll, from
// the window's page-image cache; until an image arrives a page shows the one it had, or paper.
#pragma once

#include "nav/page_selection.h"
#include "nav/page_tiles.h"
#include "views/page_painter.h"
#include "views/render_pass.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>

#include <array>

#include <memory>
#include <map>
#include <set>

namespace tessaro {

class PageImages;
struct PdfContent;

inline constexpr int PDF_REPAINT_DELAY_MS = 60;
// A scroll that goes on this long asks for the pages coming into view this often, so that a long
// fast scroll does not show blank paper until it stops; a short one waits for its pause.
inline constexpr int PDF_SCROLL_REQUEST_MS = 120;

class PagePane : public QAbstractScrollArea {
  Q_OBJECT
public:
  PagePane(PageImages &images, QWidget *parent = nullptr);
  ~PagePane() override;

  // Shows `side` (nothing when null); pages are laid out at the present zoom.
  void setSide(std::shared_ptr<const RenderedSide> side);
  const RenderedSide *side() const { return m_side.get(); }

  // Lays the column out at `zoom` for a window `windowHeight` tall; scroll offsets are clamped.
  void setZoom(double zoom, double windowHeight);
  const PageColumn &column() const { return m_column; }
  // The width the pages fit into.
  int innerWidth() const;

  // The current change (and the other half of a move) outlined in the focus colour over the pages.
  void setCurrentChange(int h, int partner);
  // A ring of the focus colour grows around the marks of change `h` (and `partner`) and fades.
  void pulse(int h, int partner);
  bool pulsing() const;

  void setPageStyle(const PageStyle &style);
  void setMarkState(const MarkState &state);
  const MarkState &markState() const { return m_marks; }

  // The drawings of the PDF pages within one visible height of the view, at the present zoom and
  // pixel density (what a settled scroll does after its delay).
  void paintPdfPages();
  // What a settled scroll does: the PDF pages drawn, and the pages near the view composed ahead
  // while the interface is idle.
  void settle();

  // The text selected by dragging over the pages (Control+C copies it), empty for none.
  QString selectedText() const;
  void selectAll();

  // Whether the pages in view have been painted, with their images for a PDF side.
  bool firstPagesShown() const { return m_firstShown; }

  int scrollY() const;
  void setScrollY(int y);
  int maxScrollY() const;
  // Where the middle of the view stands across the column, as a share of its width; a column
  // wider than the pane scrolls sideways.
  double middleShare() const;
  void setMiddleShare(double share);
  // A settled scroll is still to ask for its page images, or pages near the view are still to be
  // composed.
  bool repaintPending() const { return m_repaint.isActive() || m_prefetch.isActive(); }
  // The content height of the whole column.
  double extent() const { return m_column.size.height(); }

signals:
  void scrolled();
  // The pages in view were painted complete for the first time since `setSide`.
  void firstPagesPainted();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Home and End (with or without Control) go to the first or the last page; the arrows and the
  // page keys scroll as in any scroll area.
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void updateRanges();
  QRectF viewRect() const; // the visible part of the column, in content pixels
  quint64 doc() const;
  void pageArrived(int page);
  std::pair<int, int> band() const; // pages within one visible height of the view
  void composeNextTile();
  bool tiled(int index) const;
  // The tile of page `index`, with what meets `exposed` (content pixels) composed.
  const PageTiles::Tile &tileOf(int index, const QRectF &exposed);
  const QImage *pdfImage(int index) const;
  bool pagesInViewComplete(bool wholeViewPainted) const;
  // Outlines of the current change and the pulse ring, over the pages meeting `exposed`.
  void paintEmphasis(QPainter &p, const QRectF &exposed, int first, int last);
  // The drawn characters of page `index`, found once and kept while the side is shown.
  const std::vector<PlacedChar> &charsOf(int index);
  // The caret position nearest a point of the view, on the page nearest it.
  std::optional<int> caretAtView(QPoint viewPos);
  void paintSelection(QPainter &p, int first, int last);
  // The view rectangles of the marks of `h` and `partner`, grown by `margin`, in view pixels.
  QRegion marksRegion(int h, int partner, double margin) const;

  PageImages &m_images;
  int m_listener = 0;
  std::shared_ptr<const RenderedSide> m_side;
  std::shared_ptr<const PdfContent> m_pdf;
  PageColumn m_column;
  double m_windowHeight = 0;
  PageStyle m_style;
  MarkState m_marks;
  QTimer m_repaint;
  PageTiles m_tiles;
  QTimer m_prefetch;
  bool m_firstShown = false;
  std::set<int> m_failed; // pages the helper could not draw
  QElapsedTimer m_sinceRequest; // since the PDF pages were last asked for
  QElapsedTimer m_scrolling;    // since the present run of scroll events began
  qreal m_dpr = 0;               // the pixel density the pages were last painted at
  std::map<int, std::vector<PlacedChar>> m_chars;
  int m_anchor = -1, m_focus = -1; // caret positions of the selection; equal for none
  bool m_selecting = false;
  QPoint m_pressAt;
  std::array<int, 2> m_current{-1, -1};
  std::array<int, 2> m_pulsed{-1, -1};
  QVariantAnimation *m_pulse;
};

} // namespace tessaro
