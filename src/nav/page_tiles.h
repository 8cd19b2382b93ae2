// Pages composed once through the page painter at a pane's zoom and pixel density, so that
// scrolling only copies finished pictures instead of drawing shadows, images and marks again.
// A tile is composed a strip at a time, in any order: a Word page takes tens of milliseconds to
// draw, so composing ahead stops between strips for a scroll, and a paint that meets a tile not
// yet whole composes only the strips it shows.
#pragma once

#include "views/page_painter.h"

#include <QImage>
#include <QPoint>

#include <limits>
#include <map>
#include <vector>

namespace tessaro {

// Room around a page for its shadow and its number below it, in page pixels at zoom 1.
inline constexpr double TILE_MARGIN = 40;
// Larger pages (a poster zoomed in) are painted directly: a tile would cost more than it saves.
inline constexpr qint64 TILE_MAX_PIXELS = 16ll << 20;
// Device pixel rows of a tile composed in one step ahead of need.
inline constexpr int TILE_STRIP_ROWS = 160;

class PageTiles {
public:
  static constexpr QRectF EVERYWHERE{-1e9, -1e9, 2e9, 2e9};

  struct Tile {
    QImage image; // device pixels, with the pixel ratio set
    QPoint at;    // top left in content pixels
    double zoom = 0;
    qreal dpr = 0;
    qint64 source = 0; // the PDF image it was made from, 0 for none
    std::vector<bool> strips; // which strips of TILE_STRIP_ROWS device rows are composed
    int missing = 0;          // how many are not
  };

  // Page `index` placed at `pageRect` (content pixels) at `zoom`, with the strips of its tile that
  // meet `needed` (content pixels; all of them by default) composed now unless they were before.
  const Tile &tile(int index, const PagePlan &page, const QRectF &pageRect, double zoom, qreal dpr,
                   const QImage *pdfImage, const PageStyle &style, const MarkState &marks,
                   const QRectF &needed = EVERYWHERE);
  // Composes the first strip of the tile not yet composed; true when the tile is whole.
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
  // Composes the strips [first, last) of `t` that are not composed yet.
  static void composeStrips(Tile &t, int first, int last, const PagePlan &page,
                            const QRectF &pageRect, const QImage *pdfImage,
                            const PageStyle &style, const MarkState &marks);
  // Composes the device rows [from, to) of `t`.
  static void composeRows(Tile &t, int from, int to, const PagePlan &page, const QRectF &pageRect,
                          const QImage *pdfImage, const PageStyle &style, const MarkState &marks);
  static bool matches(const Tile &t, double zoom, qreal dpr, const QImage *pdfImage);

  std::map<int, Tile> m_tiles;
};

} // namespace tessaro
