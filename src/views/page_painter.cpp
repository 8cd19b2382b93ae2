/*
 * Draws one laid-out page through paintPage: shadow, white paper, content, mark fills, then
 * whatever stands over the text, the dark-theme dimming and the page number. Fills go under the
 * text of a Word page, but are multiplied into a PDF page's image, where the text is already part
 * of the picture. Colours and strengths come in through PageStyle and the lit or hovered change
 * through MarkState, so nothing is kept between calls. The helpers change pen, brush and opacity
 * as they need, and the outer save and restore in paintPage hide this from the caller.
 */
#include "views/page_painter.h"

#include "core/strings.h"
#include "views/change_colors.h"
#include "views/paint_kit.h"
#include "views/word_page.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessaro {
namespace {

constexpr double PAGE_NO_GAP = 19; // from the page's lower edge to the number's lower edge

QColor changeColor(const PageStyle &style, MarkClass cls) {
  switch (cls) {
  case MarkClass::Old:
    return style.oldColor;
  case MarkClass::New:
    return style.newColor;
  case MarkClass::Move:
    return style.moveColor;
  }
  // Reached only by a value outside the enumerators, which is then coloured as new text.
  return style.newColor;
}

// A soft shadow as a few widening translucent layers: `blur` px wide, `spread` px out (negative
// draws it inside), offset `dy`.
void softShadow(QPainter &p, const QRectF &r, double dy, double blur, double spread, QColor c,
                double alpha) {
  // One layer for every 2 px of blur, but at least two. The light drop shadow (blur 28, spread
  // -10) gets 14 layers, grown by -9, -8 and so on up to 4 px.
  const int steps = std::max(2, static_cast<int>(blur / 2));
  // Only outside the box: a glow never tints what it surrounds.
  QPainterPath outside;
  outside.setFillRule(Qt::OddEvenFill);
  outside.addRect(r.adjusted(-4 * blur, -4 * blur, 4 * blur, 4 * blur).translated(0, dy));
  // Under the odd-even rule this second rectangle cuts a hole in the first, so the clip lets paint
  // through around the box only.
  outside.addRect(r);
  p.save();
  p.setClipPath(outside, Qt::IntersectClip);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < steps; ++i) {
    const double grow = spread + blur * (i + 1) / (2.0 * steps);
    // Each layer carries an equal part of the alpha: near the box many overlap and add up to
    // almost the full value, while at the rim a single one is left, which makes the soft edge.
    p.setBrush(withAlpha(c, alpha / steps));
    p.drawRoundedRect(r.translated(0, dy).adjusted(-grow, -grow, grow, grow), grow + 1, grow + 1);
  }
  p.restore();
}

void paperShadow(QPainter &p, const QRectF &paper, const PageStyle &style) {
  // withAlpha replaces a colour's own alpha, so without this test a transparent shadow colour
  // would be drawn at the style's shadow strengths.
  if (style.paperShadow.alpha() == 0) {
    return; // a transparent shadow colour: pages drawn alone
  }
  const bool dark = style.dark;
  softShadow(p, paper, 1, 2, 0, style.paperShadow, style.contactShadowAlpha);
  softShadow(p, paper, dark ? 10 : 8, dark ? 30 : 28, dark ? -8 : -10, style.paperShadow,
             style.dropShadowAlpha);
}

// Whether mark `m` belongs to change `h` or, for a move, to its other half.
bool ofChange(const MarkBox &m, int h, const MarkState &state) {
  // The test of `h` keeps -1, no change, from matching the partner's marks.
  return h >= 0 && (m.h == h || (state.partner >= 0 && m.h == state.partner));
}

// The share of the change colour behind a mark, after the fade between the states.
double markStrength(const MarkBox &m, const PageStyle &style, const MarkState &state) {
  // Lit wins over hovered. A hovered change keeps its normal strength and the others fade back
  // instead. Halfway through its fade a lit mark has 0.2 + (0.38 - 0.2) × 0.5 = 0.29.
  double target = style.strength;
  if (!style.print) {
    if (ofChange(m, state.lit, state)) {
      target = style.litStrength;
    } else if (state.hovered >= 0 && !ofChange(m, state.hovered, state)) {
      target = style.hoverStrength;
    }
  }
  return style.strength + (target - style.strength) * std::clamp(state.fade, 0.0, 1.0);
}

// Opacity of carets and ghosts while another change is hovered.
double hoverOpacity(const MarkBox &m, const PageStyle &style, const MarkState &state) {
  if (style.print || state.hovered < 0 || ofChange(m, state.hovered, state)) {
    return 1;
  }
  // With the default hoverFade of 0.65, a finished fade leaves an opacity of 0.35.
  return 1 - style.hoverFade * std::clamp(state.fade, 0.0, 1.0);
}

// Decides on rings and glows, which appear at once, without the fade. Marks that are not live get
// none, although markStrength still deepens their fill.
bool isLit(const MarkBox &m, const PageStyle &style, const MarkState &state) {
  return !style.print && m.live && ofChange(m, state.lit, state);
}

void glow(QPainter &p, const QRectF &r, double blur, QColor c, double alpha) {
  softShadow(p, r, 0, blur, 0, c, alpha);
}

// Leaves its own pen and an empty brush on the painter, so callers must set both again before they
// fill anything. The ring is drawn half a pixel out, so that its 1 px line lies just outside the
// box.
void litRing(QPainter &p, const QRectF &r, double radius, QColor c, const PageStyle &style) {
  glow(p, r, style.litGlow, c, style.litGlowAlpha);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withAlpha(c, style.litRingAlpha), 1));
  p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
}

// A tag of white text on the change colour; `corner` is its top left.
void badge(QPainter &p, const QString &text, QPointF corner, QColor c) {
  const QFont f = pageLabelFont(13, 650);
  const QFontMetricsF fm(f);
  const QRectF box(corner, QSizeF(fm.horizontalAdvance(text) + 14, 13 + 8));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(box, 5, 5);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Must use the same font, padding and height as badge: the tag of a Box is placed above it by this
// size before it is drawn.
QSizeF badgeSize(const QString &text) {
  const QFontMetricsF fm(pageLabelFont(13, 650));
  return {fm.horizontalAdvance(text) + 14, 13 + 8};
}

// `at` is a share of the height from the top: for a box at 100 that is 20 high, 0.55 puts the line
// at 111. Flat caps keep the ends 1 px inside the box.
void strike(QPainter &p, const QRectF &r, double at, QColor c) {
  p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap));
  const double y = r.top() + r.height() * at;
  p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
}

// Fills of text marks: under the text on Word pages, multiplied into the image on PDF pages.
void paintMarkFills(QPainter &p, const PagePlan &page, const PageStyle &style,
                    const MarkState &state, const QRectF &exposed) {
  const bool pdf = page.pdfPage >= 0;
  p.save();
  if (pdf) {
    // Multiplying tints the white paper but leaves black text black, so a fill laid over the
    // finished image does not veil the words.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
  }
  p.setPen(Qt::NoPen);
  for (const MarkBox &m : page.marks) {
    // Redline marks are skipped because the text itself shows the removal.
    if (m.kind != MarkKind::Mark || m.redline || !m.rect.intersects(exposed)) {
      continue;
    }
    const QColor c = changeColor(style, m.cls);
    if (isLit(m, style, state)) {
      litRing(p, m.rect, 2, c, style);
      // litRing has left its ring pen set; without this the fill would get an outline too.
      p.setPen(Qt::NoPen);
    }
    // On a PDF page the default 0.2 becomes 0.2 × 1.35 = 0.27.
    const double a = markStrength(m, style, state) * (pdf ? style.pdfFillBoost : 1.0);
    p.setBrush(withAlpha(c, a));
    p.drawRoundedRect(m.rect, 2, 2);
  }
  p.restore();
}

// Only the centre and height of the mark's box count: the bar is 3 px wide however wide the box
// is, with a dot of radius 4.5 on its top end.
void paintCaret(QPainter &p, const MarkBox &m, QColor c, bool lit, const PageStyle &style) {
  const double cx = m.rect.center().x();
  const QRectF bar(cx - 1.5, m.rect.top(), 3, m.rect.height());
  if (lit) {
    softShadow(p, bar.adjusted(-2, -2, 2, 2), 0, style.caretGlow, 0, c, style.caretGlowAlpha);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(bar, 1.5, 1.5);
  p.drawEllipse(QPointF(cx, m.rect.top()), 4.5, 4.5);
}

// Everything of the marks that stands over the text: strikes, carets, outlines, tags.
void paintMarkTops(QPainter &p, const PagePlan &page, const PageStyle &style,
                   const MarkState &state, const QRectF &exposed) {
  const bool pdf = page.pdfPage >= 0;
  for (const MarkBox &m : page.marks) {
    const double reach = style.markReach;
    // The box is grown by the reach before the test, since a glow or tag can be visible while the
    // box itself is outside `exposed`. A Box tag, for one, rises 4 + 21 = 25 px above it, within
    // the default 30.
    if (!m.rect.adjusted(-reach, -reach, reach, reach).intersects(exposed) || m.redline) {
      continue;
    }
    const QColor c = changeColor(style, m.cls);
    const bool lit = isLit(m, style, state);
    // Saved for each mark, so that the opacity set for a caret or ghost does not carry over to the
    // next one. Every case leaves by break to reach the restore below.
    p.save();
    switch (m.kind) {
    case MarkKind::Mark:
      if (m.cls == MarkClass::Old) {
        strike(p, m.rect, pdf ? style.pdfStrikeAt : style.strikeAt,
               withAlpha(style.oldColor, pdf ? style.pdfStrikeAlpha : style.strikeAlpha));
      }
      break;
    case MarkKind::Caret:
      p.setOpacity(hoverOpacity(m, style, state));
      paintCaret(p, m, c, lit, style);
      break;
    case MarkKind::Picture: {
      if (!m.live) {
        break; // the quiet copies of a header or footer show no outline
      }
      const QRectF ring = m.rect.adjusted(-3, -3, 3, 3);
      if (lit) {
        glow(p, ring, style.pictureGlow, c, style.litGlowAlpha);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(c, style.pictureHaloAlpha), 4));
        // The outline below covers 2 to 4 px outside the picture and this halo 4 to 8 px, so the
        // two meet without overlapping.
        p.drawRoundedRect(ring.adjusted(-3, -3, 3, 3), 5, 5);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(withAlpha(c, style.outlineAlpha), 2));
      p.drawRoundedRect(ring, 3, 3);
      badge(p, m.label, m.rect.topLeft() + QPointF(4, 4), c);
      break;
    }
    case MarkKind::Box: {
      if (lit) {
        litRing(p, m.rect, 5, c, style);
      }
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(c, style.boxFillAlpha));
      p.drawRoundedRect(m.rect, 5, 5);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(withAlpha(c, style.outlineAlpha), 2));
      // Moved in by half the pen's width, so the 2 px outline stays within the box.
      p.drawRoundedRect(m.rect.adjusted(1, 1, -1, -1), 5, 5);
      const QSizeF tag = badgeSize(m.label);
      badge(p, m.label, QPointF(m.rect.left() - 2, m.rect.top() - 4 - tag.height()), c);
      break;
    }
    case MarkKind::Ghost:
      p.setOpacity(hoverOpacity(m, style, state));
      if (lit) {
        litRing(p, m.rect, 5, c, style);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(withAlpha(c, style.ghostAlpha), 2, Qt::DashLine));
      p.drawRoundedRect(m.rect.adjusted(1, 1, -1, -1), 5, 5);
      break;
    }
    p.restore();
  }
}

// A neutral grey that reads on paper and under every mark colour.
constexpr QRgb UNSURE_OUTLINE = qRgba(86, 96, 112, 210);

void paintUnsureWords(QPainter &p, const PagePlan &page, const QRectF &exposed) {
  if (page.unsure.empty()) {
    return;
  }
  QPen pen(QColor::fromRgba(UNSURE_OUTLINE), 1, Qt::DotLine);
  // A cosmetic pen stays one device pixel wide at whatever zoom the painter is scaled to.
  pen.setCosmetic(true);
  p.save();
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  for (const QRectF &r : page.unsure) {
    const QRectF box = r.adjusted(-1, -1, 1, 1);
    if (box.intersects(exposed)) {
      p.drawRect(box);
    }
  }
  p.restore();
}

void pageNumber(QPainter &p, const PagePlan &page, const PageStyle &style) {
  const QFont f = pageLabelFont(11, 500);
  const double lineH = QFontMetricsF(f).height();
  // The number stands below the paper, flush with its right edge: under a page 1000 px high its
  // box ends at 1019. It shows only if `exposed` reaches down there.
  const QRectF box(0, page.size.height() + PAGE_NO_GAP - lineH, page.size.width(), lineH);
  p.setFont(f);
  p.setPen(style.faint);
  p.drawText(box, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
             QString::number(page.number));
}

} // namespace

PageStyle PageStyle::screen(bool dark) {
  PageStyle s;
  s.oldColor = QColor::fromRgba(OLD_COLOR.of(dark));
  s.newColor = QColor::fromRgba(NEW_COLOR.of(dark));
  s.moveColor = QColor::fromRgba(MOVE_COLOR.of(dark));
  s.faint = QColor::fromRgba(FAINT_COLOR.of(dark));
  s.paperShadow = QColor::fromRgba(SHADOW_COLOR.of(dark));
  s.dark = dark;
  if (dark) {
    s.contactShadowAlpha = 0.40;
    s.dropShadowAlpha = 0.60;
  }
  return s;
}

PageStyle PageStyle::printing() {
  // Starts from the light palette whatever the screen uses; the `print` flag then turns off
  // shadow, page number, lit and hover states.
  PageStyle s = screen(false);
  s.strength = 0.26;
  s.print = true;
  return s;
}

void paintPage(QPainter &painter, const PagePlan &page, const PageStyle &style,
               const MarkState &state, const QRectF &exposed, const QImage *pdfImage) {
  painter.save();
  // Intersecting keeps a clip the caller has already set.
  painter.setClipRect(exposed, Qt::IntersectClip);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  const QRectF paper(QPointF(0, 0), page.size);
  if (!style.print) {
    paperShadow(painter, paper, style);
  }
  painter.fillRect(paper, Qt::white);
  painter.save();
  // This second clip holds content and fills to the paper. It is lifted before paintMarkTops,
  // whose tags and glows may pass the page's edge.
  painter.setClipRect(paper, Qt::IntersectClip);
  if (page.pdfPage >= 0) {
    if (pdfImage != nullptr && !pdfImage->isNull()) {
      // Stretched to the paper's size, so an image of another resolution still lines up with the
      // marks.
      painter.drawImage(paper, *pdfImage);
    }
    paintMarkFills(painter, page, style, state, exposed);
    paintUnsureWords(painter, page, exposed);
  } else {
    if (page.word) {
      paintWordUnder(painter, *page.word, exposed);
    }
    paintMarkFills(painter, page, style, state, exposed);
    if (page.word) {
      // A positive number in the Word content takes precedence over the plan's own.
      paintWordContent(painter, *page.word, page.word->number > 0 ? page.word->number : page.number,
                       exposed);
    }
  }
  painter.restore();
  paintMarkTops(painter, page, style, state, exposed);
  if (style.dark) {
    // Comes after the marks so that they are dimmed with the paper: 255 × 0.06 rounds to an alpha
    // of 15.
    painter.fillRect(paper, QColor(0, 0, 0, qRound(255 * style.darkDim)));
  }
  if (!style.print) {
    pageNumber(painter, page, style);
  }
  painter.restore();
}

} // namespace tessaro
