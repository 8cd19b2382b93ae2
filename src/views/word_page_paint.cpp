// Drawing the content of a laid-out Word page.
#include "views/word_page.h"

#include "views/change_colors.h"
#include "views/document_fonts.h"
#include "views/word_layout_p.h"
#include "views/word_pictures.h"
#include "word/docx_fields.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextLine>

#include <cmath>
#include <map>

namespace tessaro {
namespace {

constexpr double STRIPE = 6; // width of each band of the missing-picture pattern

// Text may run past a box's sides (an unbreakable line), never above or below it.
QRectF boxRect(const PlacedBox &b) {
  return QRectF(b.at, QSizeF(b.box->w, b.box->h)).adjusted(-1e5, -2, 1e5, 2);
}

// A rectangle with its sides moved to the nearest device pixel edges, so that fills side by side
// (the cells of a shaded row) meet without a pale seam.
QRectF onPixels(const QPainter &p, const QRectF &r) {
  const QTransform &t = p.worldTransform();
  if (t.type() > QTransform::TxScale) {
    return r;
  }
  const QRectF device = t.mapRect(r);
  const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                       QPointF(std::round(device.right()), std::round(device.bottom())));
  return t.inverted().mapRect(snapped);
}

// Stands in for a picture that can't be shown. The clip cuts off the bands, which are drawn past
// the rectangle, and intersects with the painter's own clip instead of replacing it.
void stripes(QPainter &p, const QRectF &r) {
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.fillRect(r, QColor::fromRgba(STRIPE_LIGHT));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(STRIPE_DARK));
  // Bands at 45°: each dark band is a parallelogram between two diagonals 6 px apart.
  const double period = 2 * STRIPE * std::sqrt(2.0);
  const double span = r.width() + r.height();
  // Bands lean right by the full height from bottom to top, so they must start one height left of
  // the rectangle to cover its top left corner.
  for (double t = -r.height(); t < span; t += period) {
    const double x = r.left() + t;
    QPainterPath band;
    band.moveTo(x, r.bottom());
    band.lineTo(x + period / 2, r.bottom());
    band.lineTo(x + period / 2 + r.height(), r.top());
    band.lineTo(x + r.height(), r.top());
    band.closeSubpath();
    p.drawPath(band);
  }
  p.restore();
}

void picture(QPainter &p, const WordPicture &pic) {
  const QTransform &t = p.worldTransform();
  // The length of a transformed horizontal unit, which gives the zoom even under rotation. The
  // lower bound keeps the requested size from collapsing.
  const double scale = std::max(std::hypot(t.m11(), t.m12()), 0.05);
  // Rounded up, and at least one pixel: a width of 100.2 at scale 1.5 asks for 151.
  const QSize px(std::max(1, static_cast<int>(std::ceil(pic.rect.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(pic.rect.height() * scale))));
  const QImage img = pic.img ? pictureImage(pic.img, px) : QImage();
  if (img.isNull()) {
    stripes(p, pic.rect);
  } else {
    p.drawImage(pic.rect, img);
  }
}

void pictures(QPainter &p, const std::vector<WordPicture> &list, const QRectF &exposed) {
  for (const WordPicture &pic : list) {
    if (pic.rect.intersects(exposed)) {
      picture(p, pic);
    }
  }
}

// Fonts of this thread for the descriptions of shaped text, for one painting.
class RawFonts {
public:
  const QRawFont &of(const FontKey &k) {
    auto [it, made] = m_fonts.try_emplace(k);
    if (made) {
      QFont f(k.family);
      f.setStyleName(k.style);
      f.setWeight(static_cast<QFont::Weight>(k.weight));
      f.setItalic(k.italic);
      f.setHintingPreference(QFont::PreferNoHinting);
      it->second = QRawFont::fromFont(f);
      it->second.setPixelSize(k.px);
      if (!isRealFont(it->second)) {
        it->second = QRawFont();
      }
    }
    return it->second;
  }

private:
  std::map<FontKey, QRawFont> m_fonts;
};

QPen decorationPen(const Decoration &d, const QColor &ink) {
  QPen pen(d.color.isValid() ? d.color : ink, d.thickness, Qt::SolidLine, Qt::FlatCap);
  const auto dashes = [&](QList<qreal> pattern) { pen.setDashPattern(pattern); };
  switch (d.pattern.stroke) {
  case Stroke::Solid:
  case Stroke::Wavy:
    break;
  case Stroke::Dotted:
    dashes({1, 1});
    break;
  case Stroke::Dashed:
    dashes({4, 2});
    break;
  case Stroke::LongDashed:
    dashes({8, 3});
    break;
  case Stroke::DotDash:
    dashes({4, 2, 1, 2});
    break;
  case Stroke::DotDotDash:
    dashes({4, 2, 1, 2, 1, 2});
    break;
  case Stroke::Dots: // a leader's round dots, about as far apart as periods
    pen.setCapStyle(Qt::RoundCap);
    dashes({0.01, 3});
    break;
  }
  return pen;
}

void decoration(QPainter &p, const Decoration &d, const QColor &ink) {
  p.setPen(decorationPen(d, ink));
  const double gap = d.thickness * 1.5;
  const std::vector<double> ys =
      d.pattern.doubled ? std::vector<double>{d.y - gap, d.y + gap} : std::vector<double>{d.y};
  for (const double y : ys) {
    if (d.pattern.stroke != Stroke::Wavy) {
      p.drawLine(QPointF(d.x0, y), QPointF(d.x1, y));
      continue;
    }
    // A wave of about three line thicknesses from crest to crest.
    const double step = std::max(1.5, d.thickness * 1.5);
    QPainterPath wave(QPointF(d.x0, y));
    int k = 0;
    for (double x = d.x0 + step; x < d.x1 + step; x += step, ++k) {
      wave.lineTo(QPointF(std::min(x, d.x1), y + (k % 2 == 0 ? -1 : 1) * step / 2));
    }
    p.drawPath(wave);
  }
}

// The parallel lines a border is drawn as: each one's offset from the border's middle and its
// width, in parts of the border's width.
std::vector<std::pair<double, double>> strands(BorderStyle style) {
  switch (style) {
  case BorderStyle::Double:
    return {{-1.0 / 3, 1.0 / 3}, {1.0 / 3, 1.0 / 3}};
  case BorderStyle::Triple:
    return {{-2.0 / 5, 1.0 / 5}, {0, 1.0 / 5}, {2.0 / 5, 1.0 / 5}};
  case BorderStyle::None:
    return {};
  case BorderStyle::Single:
  case BorderStyle::Dotted:
  case BorderStyle::Dashed:
  case BorderStyle::DotDash:
  case BorderStyle::DotDotDash:
    break;
  }
  return {{0, 1}};
}

// Dashes in pen widths.
QList<qreal> dashPattern(BorderStyle style) {
  switch (style) {
  case BorderStyle::Dotted:
    return {1, 1};
  case BorderStyle::Dashed:
    return {4, 2};
  case BorderStyle::DotDash:
    return {4, 2, 1, 2};
  case BorderStyle::DotDotDash:
    return {4, 2, 1, 2, 1, 2};
  case BorderStyle::None:
  case BorderStyle::Single:
  case BorderStyle::Double:
  case BorderStyle::Triple:
    break;
  }
  return {};
}

// One strand of a rule, at least a device pixel wide; an upright or level strand covers whole
// device pixels, so that a thin border is as dark as the document's and not a blur of two rows.
void strand(QPainter &p, QLineF line, double width, const QPen &base) {
  const QTransform &t = p.worldTransform();
  const double scale = std::max(std::hypot(t.m11(), t.m12()), 0.05);
  const double device = std::max(1.0, std::round(width * scale));
  QPen pen = base;
  pen.setWidthF(device / scale);
  if (t.type() <= QTransform::TxScale && (line.dx() == 0 || line.dy() == 0)) {
    const bool level = line.dy() == 0;
    const QPointF at = t.map(line.p1());
    const double across = level ? at.y() : at.x();
    // An odd number of pixels is centred on a pixel, an even number on the edge between two.
    const double snapped = static_cast<int>(device) % 2 ? std::floor(across) + 0.5
                                                        : std::round(across);
    const double shift = (snapped - across) / (level ? t.m22() : t.m11());
    line.translate(level ? QPointF(0, shift) : QPointF(shift, 0));
  }
  p.setPen(pen);
  p.drawLine(line);
}

void rule(QPainter &p, const WordRule &r) {
  if (r.style == BorderStyle::None || !(r.width > 0) || r.line.length() <= 0) {
    return;
  }
  // Solid lines reach half their width past their ends, closing the corners where they meet.
  QPen pen(r.color.isValid() ? r.color : QColor::fromRgba(PAGE_TEXT), r.width, Qt::SolidLine,
           Qt::SquareCap);
  if (const QList<qreal> dashes = dashPattern(r.style); !dashes.isEmpty()) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(dashes);
  }
  // Across the line, for the offsets of the strands.
  const QLineF unit = r.line.unitVector();
  const QPointF normal(-unit.dy(), unit.dx());
  for (const auto &[offset, part] : strands(r.style)) {
    strand(p, r.line.translated(normal * (offset * r.width)), part * r.width, pen);
  }
}

void text(QPainter &p, const WordText &t, RawFonts &fonts) {
  const QColor ink = QColor::fromRgba(PAGE_TEXT);
  for (int i = t.line0; i < t.line1; ++i) {
    const ShapedLine &line = t.text->lines[static_cast<size_t>(i)];
    for (const GlyphSpan &span : line.spans) {
      const QRawFont &font = fonts.of(span.font);
      if (!font.isValid()) {
        continue; // a font gone since the layout: the text keeps its place, unseen
      }
      QGlyphRun run;
      run.setRawFont(font);
      run.setGlyphIndexes(QList<quint32>(span.glyphs.begin(), span.glyphs.end()));
      run.setPositions(QList<QPointF>(span.positions.begin(), span.positions.end()));
      p.setPen(span.color.isValid() ? span.color : ink);
      p.drawGlyphRun(t.at, run);
    }
    if (line.decorations.empty() && line.missing.empty()) {
      continue;
    }
    p.save();
    p.translate(t.at);
    for (const Decoration &d : line.decorations) {
      decoration(p, d, ink);
    }
    p.setPen(QPen(ink, 0.7));
    p.setBrush(Qt::NoBrush);
    for (const QRectF &box : line.missing) {
      p.drawRect(box);
    }
    p.restore();
  }
}

void box(QPainter &p, const WordBox &b, QPointF at, const WordPageContent &content,
         int pageNumber, RawFonts &fonts) {
  p.save();
  p.translate(at);
  for (const WordRule &r : b.rules) {
    rule(p, r);
  }
  for (const WordText &t : b.texts) {
    text(p, t, fonts);
  }
  for (const WordPicture &pic : b.pictures) {
    picture(p, pic);
  }
  for (const WordField &f : b.fields) {
    // Laid out for the same device as the page text, so the number matches its neighbours.
    const QFont font = f.format.font().resolve(pageFont(f.families, f.px));
    QTextLayout number(fieldText(f, content, pageNumber), font, layoutDevice());
    number.beginLayout();
    QTextLine line = number.createLine();
    line.setLineWidth(1e4);
    number.endLayout();
    p.setPen(f.color);
    p.save();
    p.scale(1 / LU, 1 / LU);
    number.draw(&p, QPointF(f.left.x() * LU, f.left.y() * LU - line.ascent()));
    p.restore();
  }
  p.restore();
}

// The box's fills: shading and highlights, a text box's own fill first.
void fills(QPainter &painter, const PlacedBox &b) {
  painter.save();
  painter.setPen(Qt::NoPen);
  for (const WordFill &f : b.box->fills) {
    painter.fillRect(onPixels(painter, f.rect.translated(b.at)), f.color);
  }
  painter.restore();
}

} // namespace

QString fieldText(const WordField &field, const WordPageContent &content, int pageNumber) {
  if (!field.numberFormat.isEmpty()) {
    return pageNumberText(field.numPages ? content.pageCount : pageNumber, field.numberFormat);
  }
  // A section's format numbers its pages; a count of pages is written in digits.
  return field.numPages ? QString::number(content.pageCount)
                        : pageNumberText(pageNumber, content.numberFormat);
}

void paintWordUnder(QPainter &painter, const WordPageContent &content, const QRectF &exposed) {
  pictures(painter, content.behind, exposed);
  RawFonts fonts;
  for (const PlacedBox &b : content.boxes) {
    if (b.layer == BoxLayer::Behind && boxRect(b).intersects(exposed)) {
      fills(painter, b);
      box(painter, *b.box, b.at, content, content.number, fonts);
    }
  }
  for (const PlacedBox &b : content.boxes) {
    if (b.layer == BoxLayer::Text && boxRect(b).intersects(exposed)) {
      fills(painter, b);
    }
  }
}

void paintWordContent(QPainter &painter, const WordPageContent &content, int pageNumber,
                      const QRectF &exposed) {
  RawFonts fonts;
  for (const PlacedBox &b : content.boxes) {
    if (b.layer == BoxLayer::Text && boxRect(b).intersects(exposed)) {
      box(painter, *b.box, b.at, content, pageNumber, fonts);
    }
  }
  // Text boxes over the text hide what they cover, as pictures do.
  for (const PlacedBox &b : content.boxes) {
    if (b.layer == BoxLayer::Front && boxRect(b).intersects(exposed)) {
      fills(painter, b);
      box(painter, *b.box, b.at, content, pageNumber, fonts);
    }
  }
  pictures(painter, content.floating, exposed);
}

} // namespace tessaro
