/*
 * Paints a page with its margin into an off-screen image and hands the same image back while zoom,
 * pixel ratio and PDF image stay equal. Each tile stores those values beside its picture, and a
 * mismatch makes it paint anew. Position, style, marks and page content are not compared, so after
 * a change to them the tiles must be cleared for it to show.
 */
#include "nav/page_tiles.h"

#include <QPainter>

#include <cmath>

namespace tessaro {
namespace {

qint64 sourceKey(const QImage *pdfImage) { return pdfImage ? pdfImage->cacheKey() : 0; }

// At zoom 0.5 the margin is 20, so a left edge at 10.5 moves to -9.5 and is rounded outwards to
// -10.
QRect tileArea(const QRectF &pageRect, double zoom) {
  const double margin = TILE_MARGIN * zoom;
  // Whole content pixels, so that copying the tile is a plain copy of device pixels.
  return pageRect.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

} // namespace

bool PageTiles::holds(int index, double zoom, qreal dpr, const QImage *pdfImage) const {
  const auto it = m_tiles.find(index);
  return it != m_tiles.end() && it->second.zoom == zoom && it->second.dpr == dpr &&
         it->second.source == sourceKey(pdfImage);
}

const PageTiles::Tile &PageTiles::tile(int index, const PagePlan &page, const QRectF &pageRect,
                                       double zoom, qreal dpr, const QImage *pdfImage,
                                       const PageStyle &style, const MarkState &marks) {
  // A page not seen before gets an empty entry here, whose zoom of 0 fails the comparison below.
  Tile &t = m_tiles[index];
  if (holds(index, zoom, dpr, pdfImage)) {
    return t;
  }
  const QRect area = tileArea(pageRect, zoom);
  t.image = QImage(QSize(static_cast<int>(std::ceil(area.width() * dpr)),
                         static_cast<int>(std::ceil(area.height() * dpr))),
                   QImage::Format_ARGB32_Premultiplied);
  t.image.setDevicePixelRatio(dpr);
  t.image.fill(Qt::transparent);
  t.at = area.topLeft();
  t.zoom = zoom;
  t.dpr = dpr;
  t.source = sourceKey(pdfImage);
  QPainter p(&t.image);
  // Rounding may start the tile a fraction of a pixel before the margin. This shift keeps that
  // fraction, then the scale lets the page be painted from (0, 0) in its own units.
  p.translate(pageRect.topLeft() - QPointF(area.topLeft()));
  p.scale(zoom, zoom);
  const QRectF exposed(-TILE_MARGIN, -TILE_MARGIN, page.size.width() + 2 * TILE_MARGIN,
                       page.size.height() + 2 * TILE_MARGIN);
  paintPage(p, page, style, marks, exposed, pdfImage);
  return t;
}

bool PageTiles::fits(const QRectF &pageRect, double zoom, qreal dpr) {
  const QRect area = tileArea(pageRect, zoom);
  // The ratio counts twice, once per axis: 1000 by 2000 content pixels at ratio 2 are 8,000,000
  // device pixels. Doubles keep the product from overflowing an int.
  return static_cast<double>(area.width()) * area.height() * dpr * dpr <=
         static_cast<double>(TILE_MAX_PIXELS);
}

void PageTiles::keep(int first, int last) {
  // keep(2, 5) leaves pages 2, 3 and 4; equal bounds empty the map.
  std::erase_if(m_tiles, [&](const auto &t) { return t.first < first || t.first >= last; });
}

} // namespace tessaro
