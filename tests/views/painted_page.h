// A page drawn as it prints, onto a white image the size of the page.
#pragma once

#include "views/page_painter.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

namespace tessaro::test {

inline QImage painted(const PagePlan &page) {
  QImage img(qCeil(page.size.width()), qCeil(page.size.height()), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paintPage(p, page, PageStyle::printing(), {}, QRectF(QPointF(0, 0), page.size));
  return img;
}

} // namespace tessaro::test
