/*
 * Turns small SVG texts into painted icons and draws the file glyph by hand. paintIcon() asks
 * rendererFor() for a parsed drawing, which takes the text from svgOf(), puts the colour in and
 * keeps the renderer in a static table for later calls. Opacity stays out of that table and is set
 * on the painter. The application icon has fixed colours and bypasses the table, while the file
 * glyph reads theme tokens at each call, so a repaint is enough to follow a theme switch.
 */
#include "ui/icons.h"

#include "ui/fonts.h"
#include "ui/theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace tessaro {
namespace {

// Stroked drawings on a 24-unit grid; "C" stands for the colour.
const char *svgOf(Icon icon) {
  // Each Icon value has its case and there is no default, so compilers that check switches over
  // enums can point out a value added without a drawing.
  switch (icon) {
  case Icon::Moon:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <path d="M20 14.6A8.4 8.4 0 1 1 9.4 4a6.6 6.6 0 0 0 10.6 10.6z"/></svg>)svg";
  case Icon::Plus:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round"><path d="M12 5v14M5 12h14"/></svg>)svg";
  case Icon::Swap:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <path d="M4 8h15M15.5 4.5 19 8l-3.5 3.5M20 16H5M8.5 12.5 5 16l3.5 3.5"/></svg>)svg";
  case Icon::Lock:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.9" stroke-linecap="round" stroke-linejoin="round">
      <rect x="5" y="10.5" width="14" height="10" rx="2.2"/><path d="M8.2 10.5V7.8a3.8 3.8 0 0 1 7.6 0v2.7"/></svg>)svg";
  case Icon::ChevronUp:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m6 15 6-6 6 6"/></svg>)svg";
  case Icon::ChevronDown:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m6 9 6 6 6-6"/></svg>)svg";
  case Icon::ChevronLeft:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m15 6-6 6 6 6"/></svg>)svg";
  case Icon::ChevronRight:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m9 6 6 6-6 6"/></svg>)svg";
  case Icon::Minus:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="2" stroke-linecap="round"><path d="M5 12h14"/></svg>)svg";
  case Icon::Panel:
    // The two h.01 strokes have almost no length; their round caps turn each into a dot as wide as
    // the stroke, 1.8 units.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <rect x="3.5" y="4.5" width="17" height="15" rx="2.5"/><path d="M14.5 4.5v15M17 8.5h.01M17 11.5h.01"/></svg>)svg";
  case Icon::Download:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.9" stroke-linecap="round" stroke-linejoin="round">
      <path d="M12 4v11M7.5 10.5 12 15l4.5-4.5M5 19.5h14"/></svg>)svg";
  case Icon::Pen:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <path d="M15.5 4.5a2.1 2.1 0 0 1 3 3L8 18l-4 1 1-4z"/><path d="M13.5 6.5l3 3"/></svg>)svg";
  case Icon::Sync:
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C"
      stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">
      <path d="M8 4v16M4.5 7.5 8 4l3.5 3.5M16 20V4M12.5 16.5 16 20l3.5-3.5"/></svg>)svg";
  case Icon::Logo:
    // This drawing has a 26-unit grid instead of 24 and also uses the colour as a fill, so its
    // shapes name their own stroke and fill rather than take them from the root element.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 26 26">
      <rect x="2" y="3.5" width="9.6" height="19" rx="2.4" fill="none" stroke="C" stroke-width="1.9"/>
      <path d="M4.9 8.6h3.8M4.9 12.2h3.8M4.9 15.8h2.4" stroke="C" stroke-width="1.6" stroke-linecap="round"/>
      <rect x="13.9" y="2.55" width="10.5" height="20.9" rx="3.1" fill="C"/></svg>)svg";
  }
  return "";
}

// Renderers cached per drawing and colour: icons repaint on every hover and theme switch.
QSvgRenderer &rendererFor(Icon icon, const QColor &color) {
  // Holds pointers, so the renderer behind a returned reference stays put when the table grows.
  // Entries are never removed: each new pair of icon and colour adds one for good.
  static QHash<QString, QSvgRenderer *> cache;
  const QString name = color.name(QColor::HexRgb);
  // The # that opens the colour name keeps number and colour apart: Icon::Plus in pure red gives
  // 1#ff0000.
  const QString key = QString::number(static_cast<int>(icon)) + name;
  auto it = cache.find(key);
  if (it == cache.end()) {
    QByteArray svg(svgOf(icon));
    // The quotes are part of the search, so only whole attribute values are replaced and a letter
    // C anywhere else in the SVG stays as it is.
    svg.replace("\"C\"", ("\"" + color.name(QColor::HexRgb) + "\"").toLatin1());
    auto *r = new QSvgRenderer(svg);
    it = cache.insert(key, r);
  }
  return **it;
}

const char *APP_ICON = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2A4A70"/><stop offset="1" stop-color="#1A3050"/>
    </linearGradient>
    <linearGradient id="rib" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#FF5468"/><stop offset="1" stop-color="#2BD49A"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="56" fill="url(#bg)"/>
  <rect x="38" y="56" width="80" height="144" rx="12" fill="#F8F9FB"/>
  <rect x="138" y="56" width="80" height="144" rx="12" fill="#F8F9FB"/>
  <g stroke="#C9D0DB" stroke-width="9" stroke-linecap="round">
    <path d="M56 84h44M56 106h44M56 150h44M56 172h28"/>
    <path d="M156 84h44M156 172h44"/>
  </g>
  <path d="M118 118 C128 118 128 140 138 140 L138 162 C128 162 128 140 118 140 Z" fill="url(#rib)" opacity="0.75"/>
  <rect x="50" y="118" width="56" height="22" rx="5" fill="#FF5468"/>
  <rect x="150" y="106" width="56" height="22" rx="5" fill="#2BD49A"/>
  <rect x="150" y="140" width="56" height="22" rx="5" fill="#2BD49A"/>
</svg>)svg";

} // namespace

// save() and restore() keep the opacity change from reaching what the caller paints next. The
// drawing is fitted to `box` without regard to proportions, so a box that is not square stretches
// it.
void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &color) {
  painter.save();
  if (color.alphaF() < 1) {
    // The colour written into the SVG has no alpha, so it is applied here on top of the painter's
    // own opacity: 0.8 on the painter and 0.5 in the colour give 0.4.
    painter.setOpacity(painter.opacity() * color.alphaF());
  }
  rendererFor(icon, color).render(&painter, box);
  painter.restore();
}

QImage appIconImage(int px) {
  QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; without this they would show outside the rounded square.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(QByteArray(APP_ICON)).render(&p, QRectF(0, 0, px, px));
  return image;
}

void paintFileGlyph(QPainter &painter, std::optional<DocKind> kind) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath page;
  page.moveTo(4, 3);
  page.lineTo(30, 3);
  page.lineTo(42, 15);
  page.lineTo(42, 53);
  page.lineTo(4, 53);
  page.closeSubpath();
  QPen pen(tok(Token::Line), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(tok(Token::Chrome));
  painter.drawPath(page);
  QPainterPath fold;
  fold.moveTo(30, 3);
  fold.lineTo(30, 15);
  fold.lineTo(42, 15);
  // An open path is filled as if it were closed, so a brush here would paint the triangle under
  // the fold and cover the inner half of the page's slanted edge.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(fold);
  if (!kind) {
    pen.setColor(tok(Token::Faint));
    painter.setPen(pen);
    painter.drawLine(QLineF(12, 24, 30, 24));
    painter.drawLine(QLineF(12, 30, 30, 30));
    painter.drawLine(QLineF(12, 36, 24, 36));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(*kind == DocKind::Pdf ? BADGE_PDF : BADGE_DOCX));
    // The badge starts at 0 while the page starts at 4, so it sticks out 4 units on the left.
    painter.drawRoundedRect(QRectF(0, 30, 30, 15), 3, 3);
    painter.setPen(Qt::white);
    const QFont font = uiFont(9, 700);
    painter.setFont(font);
    const QString label = docKindName(*kind).toUpper();
    const double w = QFontMetricsF(font).horizontalAdvance(label);
    // Centres the label on the badge's middle, x = 15: a label 20 wide starts at 5. The 41 is the
    // baseline, not the top of the text.
    painter.drawText(QPointF(15 - w / 2, 41), label);
  }
  painter.restore();
}

} // namespace tessaro
