// Pages composed once through the page painter at a pane's zoom and pixel density, so that
// scrolling only copies finished pictures instead of drawing shadows, images and marks again.
// Composing ahead goes a strip at a time: a Word page takes tens of milliseconds to draw, and a
// scroll that comes meanwhile waits only for the strip in hand.
#pragma once

#include "views/page_painter.h"

#include <QImage>
#include <QPoint>

#include <map>

namespace tessaro {

// Room around a page for its shadow and its number below it, in page pixels at zoom 1.
inline constexpr double TILE_MARGIN = 40;
// Larger pages (a poster zoomed in) are painted directly: a tile would cost more than it saves.
inline constexpr qint64 TILE_MAX_PIXELS = 16ll << 20;
// Device pixel rows of a tile composed in one step ahead of need.
inline constexpr int TILE_STRIP_ROWS = 160;

class PageTiles {
public:
  struct Tile {
    QImage image; // device pixels, with the pixel ratio set
    QPoint at;    // top left in content pixels
    double zoom = 0;
    qreal dpr = 0;
    qint64 source = 0; // the PDF image it was made from, 0 for none
    int composed = 0;  // device pixel rows composed from the top
  };

  // Page `index` placed at `pageRect` (content pixels) at `zoom`, composed now (or its rest) unless
  // the tile made last time still holds.
  const Tile &tile(int index, const PagePlan &page, const QRectF &pageRect, double zoom, qreal dpr,
                   const QImage *pdfImage, const PageStyle &style, const MarkState &marks);
  // Composes the next strip of the tile, as tile() takes it; true when the tile is whole.
  bool composeStrip(int index, const PagePlan &page, const QRectF &pageRect, double zoom,
                    qreal dpr, const QImage *pdfImage, const PageStyle &style,
                    const MarkState &marks);
  bool holds(int index, double zoom, qreal dpr, const QImage *pdfImage) const;
  // Whether a page at `pageRect` gets a tile at all.
  static bool fits(const QRectF &pageRect, double zoom, qreal dpr);

  // Keeps only the pages [first, last).
  void keep(int first, int last);
  void clear() { m_tiles.clear(); }

private:
  // The tile of `index` at these settings, started afresh when it does not match them.
  Tile &begun(int index, const QRectF &pageRect, double zoom, qreal dpr, const QImage *pdfImage);
  // Composes the device rows of `t` from where it stopped up to row `to`.
  static void composeRows(Tile &t, int to, const PagePlan &page, const QRectF &pageRect,
                          const QImage *pdfImage, const PageStyle &style, const MarkState &marks);
  static bool matches(const Tile &t, double zoom, qreal dpr, const QImage *pdfImage);

  std::map<int, Tile> m_tiles;
};

} // namespace tessaro
