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
  bool dark = false;          // pages dimmed by `darkDim`
  double darkDim = 0.06;      // black laid over dark-theme pages, alpha (0.94 brightness)
  double contactShadowAlpha = 0.08; // the paper's tight 2 px shadow, alpha; 0.40 when dark
  double dropShadowAlpha = 0.22;    // the paper's wide soft shadow, alpha; 0.60 when dark
  double strength = 0.2; // a mark's fill; 0.26 in print
  double hoverStrength = 0.07;
  double litStrength = 0.38;
  double pdfFillBoost = 1.35; // fills multiplied into a PDF page's image, stronger to show as much
  double strikeAt = 0.55;     // the strike of removed text, as a share of the mark's height
  double pdfStrikeAt = 0.56;  // on PDF pages
  double strikeAlpha = 0.75;    // the strike line of removed text, alpha
  double pdfStrikeAlpha = 0.70; // on PDF pages
  double hoverFade = 0.65;      // opacity carets and ghosts lose while another change is hovered
  double litGlow = 14;          // the glow around a lit text mark, box or ghost, px wide
  double pictureGlow = 18;      // the glow around a lit picture, px wide
  double caretGlow = 10;        // the glow around a lit caret, px wide
  double litGlowAlpha = 0.40;   // the glow of a lit mark, box, ghost or picture, alpha
  double caretGlowAlpha = 0.5;  // the glow of a lit caret, alpha
  double litRingAlpha = 0.55;   // the 1 px ring around a lit mark, box or ghost, alpha
  double pictureHaloAlpha = 0.30; // the 4 px halo around a lit picture's outline, alpha
  double outlineAlpha = 0.80;   // the 2 px outline of a picture or box, alpha
  double boxFillAlpha = 0.06;   // the tint inside a box, alpha
  double ghostAlpha = 0.70;     // the dashed outline of a ghost, alpha
  double markReach = 30; // how far a mark's glow and tag reach outside its box, px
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
