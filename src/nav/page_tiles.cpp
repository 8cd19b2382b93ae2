/*
 * Keeps one picture per page index and fills it in strips of device rows. tile() and
 * composeStrip() both take their tile from begun(), which returns the stored one or starts it
 * afresh, and pass it to composeStrips(), which hands each run of unfinished strips to
 * composeRows(). The strip flags and the missing count change together, and a tile is whole when
 * missing is 0. Page plan, style and marks are not compared, so strips already composed keep their
 * old look until the tile is restarted or dropped.
 */
#include "nav/page_tiles.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// The cache key changes when the image's pixels are altered, so a picture redrawn behind the same
// pointer still counts as a new source.
qint64 sourceKey(const QImage *pdfImage) { return pdfImage ? pdfImage->cacheKey() : 0; }

QRect tileArea(const QRectF &pageRect, double zoom) {
  const double margin = TILE_MARGIN * zoom;
  // Whole content pixels, so that copying the tile is a plain copy of device pixels.
  return pageRect.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

} // namespace

bool PageTiles::matches(const Tile &t, double zoom, qreal dpr, const QImage *pdfImage) {
  return t.zoom == zoom && t.dpr == dpr && t.source == sourceKey(pdfImage);
}

bool PageTiles::holds(int index, double zoom, qreal dpr, const QImage *pdfImage) const {
  const auto it = m_tiles.find(index);
  return it != m_tiles.end() && matches(it->second, zoom, dpr, pdfImage) &&
         it->second.missing == 0;
}

// The reference stays valid while tiles of other pages are added, because std::map does not move
// its elements; keep() and clear() can end it.
PageTiles::Tile &PageTiles::begun(int index, const QRectF &pageRect, double zoom, qreal dpr,
                                  const QImage *pdfImage) {
  Tile &t = m_tiles[index];
  if (!t.image.isNull() && matches(t, zoom, dpr, pdfImage)) {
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
  // Rounded up: 1000 rows of 160 give 7 strips, the last one only 40 rows high.
  t.missing = (t.image.height() + TILE_STRIP_ROWS - 1) / TILE_STRIP_ROWS;
  t.strips.assign(static_cast<size_t>(t.missing), false);
  return t;
}

void PageTiles::composeStrips(Tile &t, int first, int last, const PagePlan &page,
                              const QRectF &pageRect, const QImage *pdfImage,
                              const PageStyle &style, const MarkState &marks) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(t.strips.size()));
  // Strips that follow one another are composed in one pass.
  for (int k = first; k < last;) {
    if (t.strips[static_cast<size_t>(k)]) {
      ++k;
      continue;
    }
    int end = k;
    // Gathers neighbours up to the next finished strip: with only strip 2 of 0 to 4 done, the
    // passes are [0, 2) and [3, 5).
    while (end < last && !t.strips[static_cast<size_t>(end)]) {
      t.strips[static_cast<size_t>(end++)] = true;
    }
    composeRows(t, k * TILE_STRIP_ROWS, std::min(end * TILE_STRIP_ROWS, t.image.height()), page,
                pageRect, pdfImage, style, marks);
    t.missing -= end - k;
    k = end;
  }
}

void PageTiles::composeRows(Tile &t, int from, int to, const PagePlan &page,
                            const QRectF &pageRect, const QImage *pdfImage,
                            const PageStyle &style, const MarkState &marks) {
  QPainter p(&t.image);
  // Whole device rows, so that each pixel is drawn by exactly one strip, as in one pass.
  const double top = from / t.dpr, bottom = to / t.dpr;
  // Set before translating and scaling, so it is in the tile's own units: rows 160 to 320 at ratio
  // 2 are 80 to 160.
  p.setClipRect(QRectF(0, top, t.image.width() / t.dpr, bottom - top));
  const QPointF origin = pageRect.topLeft() - QPointF(t.at);
  p.translate(origin);
  p.scale(t.zoom, t.zoom);
  // The strip in page pixels, a pixel wider each way so that what only touches it is drawn too.
  const double z = t.zoom;
  const QRectF exposed(-TILE_MARGIN, (top - origin.y()) / z - 1, page.size.width() + 2 * TILE_MARGIN,
                       (bottom - top) / z + 2);
  paintPage(p, page, style, marks, exposed, pdfImage);
}

const PageTiles::Tile &PageTiles::tile(int index, const PagePlan &page, const QRectF &pageRect,
                                       double zoom, qreal dpr, const QImage *pdfImage,
                                       const PageStyle &style, const MarkState &marks,
                                       const QRectF &needed) {
  Tile &t = begun(index, pageRect, zoom, dpr, pdfImage);
  if (t.missing > 0) {
    // The device rows of the tile that `needed` meets.
    const double from = std::clamp((needed.top() - t.at.y()) * dpr, 0.0, double(t.image.height()));
    const double to = std::clamp((needed.bottom() - t.at.y()) * dpr, 0.0, double(t.image.height()));
    // The start rounds down and the end up: rows 200 to 330 give the strips [1, 3). An area above
    // the tile clamps to 0 and 0, which composes nothing.
    composeStrips(t, static_cast<int>(from) / TILE_STRIP_ROWS,
                  (static_cast<int>(std::ceil(to)) + TILE_STRIP_ROWS - 1) / TILE_STRIP_ROWS, page,
                  pageRect, pdfImage, style, marks);
  }
  return t;
}

bool PageTiles::composeStrip(int index, const PagePlan &page, const QRectF &pageRect,
                             double zoom, qreal dpr, const QImage *pdfImage,
                             const PageStyle &style, const MarkState &marks) {
  Tile &t = begun(index, pageRect, zoom, dpr, pdfImage);
  // On a whole tile this is the number of strips, which composeStrips() clamps to an empty range.
  const auto next = std::find(t.strips.begin(), t.strips.end(), false) - t.strips.begin();
  composeStrips(t, static_cast<int>(next), static_cast<int>(next) + 1, page, pageRect, pdfImage,
                style, marks);
  return t.missing == 0;
}

bool PageTiles::fits(const QRectF &pageRect, double zoom, qreal dpr) {
  const QRect area = tileArea(pageRect, zoom);
  // Multiplied as doubles, since a large page at a high zoom could overflow an int.
  return static_cast<double>(area.width()) * area.height() * dpr * dpr <=
         static_cast<double>(TILE_MAX_PIXELS);
}

void PageTiles::keep(int first, int last) {
  std::erase_if(m_tiles, [&](const auto &t) { return t.first < first || t.first >= last; });
}

} // namespace tessaro
