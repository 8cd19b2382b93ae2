#include "print/pdf_text_layer.h"

#include "core/tokenizer.h"
#include "print/silent_fonts.h"
#include "views/change_colors.h"
#include "views/document_fonts.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {
namespace {

// Wide enough that no line of a page wraps when it is laid out again.
constexpr double UNWRAPPED = 1e5;

// Whether the first letter of `word` with a direction of its own is written right to left;
// digits and signs alone go left to right.
bool startsRightToLeft(const QString &word) {
  for (const uint c : word.toUcs4()) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
      return true;
    case QChar::DirL:
      return false;
    default:
      break;
    }
  }
  return false;
}

// A right-to-left line starts at its right end.
bool rightToLeft(const ShapedLine &line) {
  return line.edges.size() >= 2 && line.edges.front().second > line.edges.back().second;
}

// The font of the line that has glyphs for most of `word` (all of it where one has), and the
// characters it has glyphs for.
std::pair<const QRawFont *, QString> fontFor(const QString &word,
                                             const std::vector<const QRawFont *> &fonts) {
  const QList<uint> chars = word.toUcs4();
  const QRawFont *best = nullptr;
  QString covered;
  for (const QRawFont *font : fonts) {
    QString has;
    for (const uint c : chars) {
      if (QChar::category(c) != QChar::Other_Format && font->supportsCharacter(c)) {
        has += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
      }
    }
    if (has.size() > covered.size()) {
      best = font;
      covered = has;
    }
  }
  return {best, covered};
}

// A right-to-left word's characters in the order its clusters stand from left to right, each
// cluster's own characters kept in order (a mark after its letter).
QString leftToRight(const QString &word) {
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, word);
  QStringList out;
  qsizetype from = 0;
  for (qsizetype to = clusters.toNextBoundary(); to > 0; to = clusters.toNextBoundary()) {
    out.prepend(word.mid(from, to - from));
    from = to;
  }
  return out.join(QString());
}

// The characters of one word in invisible text over [left, right) of its line, at its baseline,
// with a space after it when `spaced`: the fonts' own glyphs for them, so that readers map each
// back to its character, from left to right as they stand, which readers turn back into reading
// order for a right-to-left word as they do for any PDF.
void invisibleWord(QPainter &painter, const QRawFont &font, const QString &chars, bool spaced,
                   QPointF baseline, double left, double right, bool rtl) {
  QList<quint32> glyphs = font.glyphIndexesForString(rtl ? leftToRight(chars) : chars);
  glyphs.removeAll(0);
  if (glyphs.isEmpty()) {
    return;
  }
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
  double width = 0;
  QList<QPointF> positions;
  for (const QPointF &a : advances) {
    positions.push_back(QPointF(width, 0));
    width += a.x();
  }
  if (width <= 0) {
    return;
  }
  // The space stands after the word in reading order: on its left for a right-to-left word.
  if (const quint32 space = font.glyphIndexesForString(QStringLiteral(" ")).value(0);
      spaced && space != 0) {
    if (rtl) {
      glyphs.prepend(space);
      positions.prepend(QPointF(-font.advancesForGlyphIndexes({space}).value(0).x(), 0));
    } else {
      glyphs.push_back(space);
      positions.push_back(QPointF(width, 0));
    }
  }
  QGlyphRun run;
  run.setRawFont(font);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter.save();
  painter.translate(baseline + QPointF(left, 0));
  painter.scale(std::max(right - left, 0.05 * width) / width, 1);
  painter.setPen(Qt::transparent);
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.restore();
}

// The line's text as invisible words where its words are drawn. The text is laid out again in
// the line's direction for the order and the share of the line each word takes.
void invisibleText(QPainter &painter, const OutlinedLine &o, PdfFonts &pdfFonts) {
  const ShapedLine &line = *o.line;
  std::vector<const QRawFont *> fonts;
  const FontKey *first = nullptr;
  for (const GlyphSpan &span : line.spans) {
    const QRawFont &font = pdfFonts.of(span.font);
    if (font.isValid() && std::find(fonts.begin(), fonts.end(), &font) == fonts.end()) {
      fonts.push_back(&font);
      first = first ? first : &span.font;
    }
  }
  if (fonts.empty() || line.text.isEmpty()) {
    return;
  }
  const bool rtl = rightToLeft(line);
  QTextLayout layout(line.text, pdfFonts.font(*first));
  QTextOption option;
  option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine laid = layout.createLine();
  if (!laid.isValid()) {
    layout.endLayout();
    return;
  }
  laid.setLineWidth(UNWRAPPED);
  layout.endLayout();

  struct Word {
    int from, to;
    double left, right;
    bool rtl;
  };
  std::vector<Word> words;
  const QString &text = line.text;
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (int i = 0; i < text.size();) {
    if (text.at(i).isSpace()) {
      ++i;
      continue;
    }
    int j = i;
    while (j < text.size() && !text.at(j).isSpace()) {
      ++j;
    }
    // Where the word's glyphs stand; its cursor positions would be ambiguous where the
    // direction changes.
    Word w{i, j, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
           startsRightToLeft(text.mid(i, j - i))};
    for (const QGlyphRun &run : laid.glyphRuns(i, j - i)) {
      const QList<QPointF> at = run.positions();
      const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
      for (qsizetype g = 0; g < at.size() && g < advances.size(); ++g) {
        w.left = std::min(w.left, at[g].x());
        w.right = std::max(w.right, at[g].x() + advances[g].x());
      }
    }
    if (w.left > w.right) {
      i = j;
      continue;
    }
    lo = std::min(lo, w.left);
    hi = std::max(hi, w.right);
    words.push_back(w);
    i = j;
  }
  if (words.empty() || hi <= lo) {
    return;
  }
  // The words as the laid-out line spreads them over the ends of the drawn text.
  const double scale = (line.x1 - line.x0) / (hi - lo);
  const auto onLine = [&](double x) { return line.x0 + (x - lo) * scale; };
  const QPointF baseline = o.at + QPointF(0, line.y + line.ascent);
  for (size_t k = 0; k < words.size(); ++k) {
    const Word &w = words[k];
    auto [font, chars] = fontFor(text.mid(w.from, w.to - w.from), fonts);
    if (font != nullptr) {
      // A space after every word but the last, for readers that take words from spaces.
      invisibleWord(painter, *font, chars, k + 1 < words.size(), baseline, onLine(w.left),
                    onLine(w.right), w.rtl);
    }
  }
}

// The line's glyphs in the silent copies of their fonts, or as outlines where a font has none.
void glyphsWithoutText(QPainter &painter, const OutlinedLine &o, PdfFonts &fonts) {
  const QColor ink = QColor::fromRgba(PAGE_TEXT);
  for (const GlyphSpan &span : o.line->spans) {
    const QRawFont &font = fonts.of(span.font);
    if (!font.isValid()) {
      continue; // a font gone since the layout, as on the page: the text keeps its place, unseen
    }
    const QColor color = span.color.isValid() ? span.color : ink;
    if (const QRawFont &silent = fonts.silent(span.font); silent.isValid()) {
      QGlyphRun run;
      run.setRawFont(silent);
      run.setGlyphIndexes(QList<quint32>(span.glyphs.begin(), span.glyphs.end()));
      run.setPositions(QList<QPointF>(span.positions.begin(), span.positions.end()));
      painter.setPen(color);
      painter.drawGlyphRun(o.at, run);
      continue;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < span.glyphs.size() && i < span.positions.size(); ++i) {
      path.addPath(font.pathForGlyph(span.glyphs[i]).translated(o.at + span.positions[i]));
    }
    painter.fillPath(path, color);
  }
}

} // namespace

const QRawFont &PdfFonts::of(const FontKey &key) {
  auto [it, made] = m_fonts.try_emplace(key);
  if (made) {
    it->second = QRawFont::fromFont(font(key));
    it->second.setPixelSize(key.px);
    if (!isRealFont(it->second)) {
      it->second = QRawFont();
    }
  }
  return it->second;
}

const QRawFont &PdfFonts::silent(const FontKey &key) {
  auto [it, made] = m_silent.try_emplace(key);
  if (made && of(key).isValid()) {
    it->second = silentCopy(of(key));
  }
  return it->second;
}

QFont PdfFonts::font(const FontKey &key) const {
  QFont f(key.family);
  f.setStyleName(key.style);
  f.setWeight(static_cast<QFont::Weight>(key.weight));
  f.setItalic(key.italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(key.px))));
  return f;
}

bool readsBack(const ShapedLine &line, PdfFonts &fonts) {
  const QList<uint> chars = line.text.toUcs4();
  if (std::any_of(chars.begin(), chars.end(), [](uint c) { return isCombiningMark(c); })) {
    return false;
  }
  // Spans in one font in a row (runs of one face in other colours) share its nominal glyphs.
  const QRawFont *mapped = nullptr;
  QList<quint32> nominal;
  for (const GlyphSpan &span : line.spans) {
    const QRawFont &font = fonts.of(span.font);
    if (!font.isValid()) {
      continue;
    }
    if (&font != mapped) {
      nominal = font.glyphIndexesForString(line.text);
      std::sort(nominal.begin(), nominal.end());
      mapped = &font;
    }
    for (const quint32 g : span.glyphs) {
      if (!std::binary_search(nominal.begin(), nominal.end(), g)) {
        return false;
      }
    }
  }
  return true;
}

PdfWordPage pdfWordPage(const std::shared_ptr<const WordPageContent> &page, double top,
                        double bottom, PdfFonts &fonts) {
  PdfWordPage out;
  std::shared_ptr<WordPageContent> changed; // made at the first line taken out of the page
  for (size_t b = 0; b < page->boxes.size(); ++b) {
    const PlacedBox &placed = page->boxes[b];
    std::shared_ptr<WordBox> box;
    for (size_t t = 0; t < placed.box->texts.size(); ++t) {
      const WordText &wt = placed.box->texts[t];
      const QPointF at = placed.at + wt.at;
      std::shared_ptr<ShapedText> text;
      for (int i = wt.line0; i < wt.line1; ++i) {
        const ShapedLine &line = wt.text->lines[static_cast<size_t>(i)];
        if (line.spans.empty()) {
          continue;
        }
        const double y0 = at.y() + line.y, y1 = y0 + line.h, middle = (y0 + y1) / 2;
        const bool reaches = y1 > top && y0 < bottom;
        const bool owns = middle >= top && middle < bottom;
        if (reaches && owns && readsBack(line, fonts)) {
          continue;
        }
        if (!text) {
          text = std::make_shared<ShapedText>(*wt.text);
        }
        text->lines[static_cast<size_t>(i)].spans.clear();
        if (reaches) {
          out.outlined.push_back({at, &line, owns});
        }
      }
      if (text) {
        if (!box) {
          box = std::make_shared<WordBox>(*placed.box);
        }
        box->texts[t].text = std::move(text);
      }
    }
    if (box) {
      if (!changed) {
        changed = std::make_shared<WordPageContent>(*page);
      }
      changed->boxes[b].box = std::move(box);
    }
  }
  out.content = changed ? std::shared_ptr<const WordPageContent>(std::move(changed)) : page;
  return out;
}

void paintOutlinedLines(QPainter &painter, const PdfWordPage &page, PdfFonts &fonts) {
  for (const OutlinedLine &o : page.outlined) {
    glyphsWithoutText(painter, o, fonts);
    if (o.searchable) {
      invisibleText(painter, o, fonts);
    }
  }
}

} // namespace tessaro
