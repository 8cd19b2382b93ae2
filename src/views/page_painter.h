// The one page painter: a laid-out page and its marks onto any QPainter (screen, PNG, PDF,
// printer). Styles are values, so an export never picks up the screen's dark theme.
#pragma once

#include "views/page_plan.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace tessaro {

// The colours and strengths a page is drawn with.
struct PageStyle {
  QColor oldColor, newColor, moveColor; // the change colours of the theme in force
  QColor faint;                         // page numbers under the page
  QColor paperShadow;
  bool dark = false;     // pages at 0.94 brightness
  double strength = 0.2; // a mark's fill; 0.26 in print
  double hoverStrength = 0.07;
  double litStrength = 0.38;
  double pdfFillBoost = 1.35; // fills multiplied into a PDF page's image, stronger to show as much
  double strikeAt = 0.55;     // the strike of removed text, as a share of the mark's height
  double pdfStrikeAt = 0.56;  // on PDF pages
  bool print = false; // no shadow, no page number, no hover states

  static PageStyle screen(bool dark);
  static PageStyle printing();
};

// Which change is lit and which hovered (-1 for none), and how far their fades have gone (0..1).
// `partner` is the other half of a lit or hovered move: it is drawn as that change.
struct MarkState {
  int lit = -1;
  int hovered = -1;
  double fade = 1;
  int partner = -1;
};

// Draws `page` with its top left at the painter's origin, in zoom-1 pixels (scale the painter for
// another zoom). Only what meets `exposed` (page pixels) is drawn. A PDF page is drawn from
// `pdfImage` stretched over the page; without one it shows plain paper.
void paintPage(QPainter &painter, const PagePlan &page, const PageStyle &style,
               const MarkState &state, const QRectF &exposed, const QImage *pdfImage = nullptr);

} // namespace tessaro
