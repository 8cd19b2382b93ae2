// Word paragraphs: shaped once into a QTextLayout with every mark, caret, picture and field
// placed on its text, then laid out into lines and cut into parts at saved page breaks.
#include "views/word_layout_p.h"

#include "core/limits.h"
#include "core/strings.h"
#include "views/change_colors.h"
#include "views/document_fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLine>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <tuple>

namespace tessaro {

namespace {

constexpr QChar LINE_SEP(0x2028);
constexpr QChar ZWSP(0x200B);
constexpr QChar EM_SPACE(0x2003);
constexpr QChar NBSP(0x00A0);
// A gap of a given width (tab, inline picture) is one transparent letter stretched by letter
// spacing between two break opportunities, so that lines may break on both sides of it.
constexpr QChar GAP('x');
constexpr double TAB_EMS = 3;
constexpr double SHIFT_SIZE = 0.68;
// How far superscript and subscript text moves, in ems of the run's size.
constexpr double SUPER_RAISE = 0.33, SUB_DROP = 0.16;
constexpr double CARET_EMS = 1.15;
constexpr double CARET_DROP_EMS = 0.2;
// The narrowest stretch beside a floating object that text goes into, in ems of the paragraph.
constexpr double MIN_SPAN_EMS = 2;
constexpr int MAX_WORD_MOVES = 64; // stretches and rows a line tries for a word too wide

class LayoutDevice : public QPaintDevice {
public:
  QPaintEngine *paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return static_cast<int>(96 * LU);
    case PdmWidth:
    case PdmHeight:
      return 100000;
    case PdmWidthMM:
    case PdmHeightMM:
      return 26458;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return INT_MAX;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }
};

// Underlines and strikes are drawn by us from the font's own metrics, so they travel in the
// formats as properties of their own, which Qt leaves alone.
constexpr int UNDERLINE = QTextFormat::UserProperty + 1;
constexpr int STRIKE = QTextFormat::UserProperty + 2;
constexpr int UNDERLINE_COLOR = QTextFormat::UserProperty + 3;
// A tab: 1 when its leader is the one of the stop it reaches, 2 + the leader for a positional tab.
constexpr int TAB = QTextFormat::UserProperty + 4;
// Page pixels a run's glyphs and decorations stand above the baseline (below when negative): Qt
// 6.4 leaves a baseline offset out of the glyph runs it gives.
constexpr int RAISE = QTextFormat::UserProperty + 5;
constexpr QChar TAB_CHAR(u'\t');
constexpr QChar DECIMAL_MARK(u',');

int encode(const LinePattern &p) {
  return 1 + static_cast<int>(p.stroke) + (p.heavy ? 16 : 0) + (p.doubled ? 32 : 0) +
         (p.wordsOnly ? 64 : 0);
}

std::optional<LinePattern> decode(const QTextCharFormat &f, int property) {
  const int v = f.intProperty(property) - 1;
  if (v < 0) {
    return std::nullopt;
  }
  return LinePattern{static_cast<Stroke>(std::min(v & 15, static_cast<int>(Stroke::Wavy))),
                     (v & 16) != 0, (v & 32) != 0, (v & 64) != 0};
}

struct Target {
  QString text;
  QList<QTextLayout::FormatRange> formats;
};

} // namespace

// Built on first use and kept until the program ends, so layouts can hold the bare pointer.
const QPaintDevice *layoutDevice() {
  static const LayoutDevice device;
  return &device;
}

std::optional<QColor> colorOf(const std::optional<QString> &written) {
  const QColor c = written ? QColor::fromString(*written) : QColor();
  return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

enum class LineRule { Auto, Exact, AtLeast };

// How tall a paragraph's lines are: a multiple of Word's single line (auto), or a height in px
// that is fixed (exact) or a floor (at least).
struct LineSpacing {
  LineRule rule = LineRule::Auto;
  double value = 1;
};

struct ParaShape {
  bool skipped = false; // the content of a text box, laid out with the box
  bool pbb = false;
  bool keepNext = false, keepLines = false, widowControl = true;
  std::shared_ptr<QTextLayout> layout, label;
  QFont font;
  QStringList families;
  double px = 16, pt = 12, indL = 0, indR = 0, first = 0, before = 0, after = 0;
  LineSpacing spacing;
  // How far the text's fonts reach above the baseline in a single line (their ascent and line
  // gap) and below it, by the layout's positions: a line is as tall as its highest reach and
  // deepest descent. Line separators and tabs, which Qt may set in another font, count for none.
  struct FontReach {
    int from, to;
    double up, down;
  };
  std::vector<FontReach> reaches;
  FontReach own; // the paragraph font's, for lines without text
  double singleLine(int from, int to) const;
  double labelMinW = 0;
  double lineGuess = 16; // a line of the paragraph's font, for the room floating objects leave
  Qt::Alignment align = Qt::AlignLeft;
  bool rtl = false; // a right-to-left paragraph: its first line and label stand at the right
  BorderSet borders;          // the drawn sides only
  std::optional<QColor> shade; // the paragraph's shading
  std::vector<int> splits; // layout positions where a saved page break cuts the paragraph
  std::vector<TabStop> tabStops;    // the paragraph's own, cleared ones left out
  std::vector<PositionalTab> ptabs; // in text order
  double defaultTab = 48;           // px between default stops
  bool breakBefore = false;
  bool hasText = false;

  struct Caret {
    int pos;
    bool inLabel;
    int h;
    MarkClass cls;
  };
  struct Mark {
    int a, b;
    int s; // text offset of `a`; -1 for removed text of the redline form
    int h;
    MarkClass cls;
    bool inLabel;
  };
  struct Pic {
    int pos;
    std::shared_ptr<const PicturePiece> img;
    QSizeF size;
    std::optional<PictureChange> change;
  };
  struct Field {
    int pos;
    QTextCharFormat format;
    QColor color;
    bool numPages;
    QString numberFormat;
  };
  struct Fill {
    int a, b;
    QColor color;
    bool inLabel;
  };
  // An index, not a pointer: ctx.fragments grows while paragraphs are shaped, and its elements may
  // move.
  struct Frag {
    int index;
    bool inLabel;
  };
  std::vector<Caret> carets;
  std::vector<Mark> marks;
  std::vector<Pic> pics;
  std::vector<Field> fields;
  std::vector<Fill> fills;
  std::vector<Frag> frags;
  std::vector<FloatingPicture> floating;
};

bool breaksBefore(const ParaShape &p) { return p.breakBefore; }
bool pageBreakBefore(const ParaShape &p) { return p.pbb; }

namespace {

// The layout units that one unit of absolute letter spacing adds: Qt scales the spacing by the
// device's resolution over the screen's.
double spacingUnit() {
  static const double unit = [] {
    const QString probe(GAP);
    QTextLayout plain(probe, pageFont({QStringLiteral("DejaVu Sans")}, 16), layoutDevice());
    QTextLayout spaced(probe, plain.font(), layoutDevice());
    QTextCharFormat f;
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(100);
    spaced.setFormats({{0, 1, f}});
    double w[2] = {0, 0};
    QTextLayout *layouts[2] = {&plain, &spaced};
    for (int i = 0; i < 2; ++i) {
      layouts[i]->beginLayout();
      QTextLine line = layouts[i]->createLine();
      line.setLineWidth(1e6);
      layouts[i]->endLayout();
      w[i] = line.naturalTextWidth();
    }
    const double u = (w[1] - w[0]) / 100;
    return u > 0.01 ? u : LU;
  }();
  return unit;
}

// Tab positions in Qt's units for page pixels `px`: Qt scales them by the device's resolution
// over the screen's, so the scale is measured once.
double tabUnits(double px) {
  static const double unit = [] {
    QTextLayout probe(QStringLiteral("\tx"), pageFont({QStringLiteral("DejaVu Sans")}, 16),
                      layoutDevice());
    QTextOption opt;
    opt.setTabs({QTextOption::Tab(100, QTextOption::LeftTab)});
    probe.setTextOption(opt);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e6);
    probe.endLayout();
    const double u = line.cursorToX(1) / 100;
    return u > 0.01 ? u : LU;
  }();
  return px * LU / unit;
}

// Builds the text of one paragraph: the emit and caret steps over the side's cursors.
class Shaper {
public:
  Shaper(LayoutContext &ctx, ParaShape &p) : m_ctx(ctx), m_p(p) {}

  Target body, label;
  bool partChars = false; // the current part holds characters (not only breaks and pictures)

  void emitText(bool inLabel, int s, const QString &text, const QTextCharFormat &fmt,
                const std::optional<QColor> &background) {
    const std::vector<MarkRange> &ranges = m_ctx.marks->ranges;
    const std::vector<MarkCaret> &carets = m_ctx.marks->carets;
    MarkCursor &cur = m_ctx.cursor;
    const int end = s + static_cast<int>(text.size());
    int off = s;
    while (off < end) {
      placeCarets(inLabel, off);
      while (cur.range < ranges.size() && ranges[cur.range].e <= off) {
        ++cur.range;
      }
      int stop = end;
      const MarkRange *in = nullptr;
      if (cur.range < ranges.size()) {
        if (ranges[cur.range].s <= off) {
          in = &ranges[cur.range];
          stop = std::min(stop, in->e);
        } else {
          stop = std::min(stop, ranges[cur.range].s);
        }
      }
      if (cur.caret < carets.size()) {
        stop = std::min(stop, carets[cur.caret].pos);
      }
      if (stop <= off) {
        stop = end;
      }
      Target &t = inLabel ? label : body;
      stop = std::min(stop, off + unbrokenRoom(t, text, off - s, stop - off));
      const int pos = static_cast<int>(t.text.size());
      append(t, text.mid(off - s, stop - off), fmt);
      endUnbrokenPiece(t);
      m_p.frags.push_back({static_cast<int>(m_ctx.fragments.size()), inLabel});
      m_ctx.fragments.push_back({off, stop - off, nullptr, pos, {}, nullptr});
      if (in != nullptr) {
        m_p.marks.push_back({pos, pos + stop - off, off, in->h, in->cls, inLabel});
      }
      if (background) {
        m_p.fills.push_back({pos, pos + stop - off, *background, inLabel});
      }
      off = stop;
    }
    partChars = partChars || end > s;
  }

  // Uses up every caret up to and including `off`. Call it before adding anything that stands at
  // `off`, because a caret is placed at the current end of the text.
  void placeCarets(bool inLabel, int off) {
    const std::vector<MarkCaret> &carets = m_ctx.marks->carets;
    MarkCursor &cur = m_ctx.cursor;
    while (cur.caret < carets.size() && carets[cur.caret].pos <= off) {
      const MarkCaret &c = carets[cur.caret++];
      Target &t = inLabel ? label : body;
      if (c.del) {
        removedText(t, inLabel, c);
      } else {
        m_p.carets.push_back({static_cast<int>(t.text.size()), inLabel, c.h, c.cls});
      }
    }
  }

  // How much of text[from, from + n) may follow the end of `t` without a break opportunity
  // growing past UNBROKEN_MAX: line breaking is quadratic in the length of an unbroken run.
  static int unbrokenRoom(const Target &t, const QString &text, int from, int n) {
    int run = trailingRun(t);
    for (int k = 0; k < n; ++k) {
      run = opensBreak(text[from + k]) ? 0 : run + 1;
      if (run > limits::UNBROKEN_MAX) {
        return std::max(1, k);
      }
    }
    return n;
  }
  // An invisible break opportunity after a run that reached UNBROKEN_MAX, outside every fragment.
  static void endUnbrokenPiece(Target &t) {
    if (trailingRun(t) >= limits::UNBROKEN_MAX) {
      t.text += ZWSP;
    }
  }
  static int trailingRun(const Target &t) {
    int run = 0;
    for (qsizetype k = t.text.size() - 1; k >= 0 && run <= limits::UNBROKEN_MAX; --k, ++run) {
      if (opensBreak(t.text[k])) {
        break;
      }
    }
    return run;
  }
  static bool opensBreak(QChar c) { return c.isSpace() || c == ZWSP || c == u'-'; }
  // `text` with an invisible break opportunity wherever an unbroken run, `run` letters long
  // where it starts, would grow past UNBROKEN_MAX.
  static QString withBreakOpportunities(const QString &text, int run) {
    QString out;
    out.reserve(text.size() + text.size() / limits::UNBROKEN_MAX + 1);
    for (const QChar c : text) {
      run = opensBreak(c) ? 0 : run + 1;
      if (run > limits::UNBROKEN_MAX) {
        out += ZWSP;
        run = 1;
      }
      out += c;
    }
    return out;
  }

  // A fixed gap `w` px wide; returns the position of its letter.
  int gap(double w, double gapAdvance) {
    body.text += ZWSP;
    const int pos = static_cast<int>(body.text.size());
    QTextCharFormat f;
    f.setForeground(Qt::transparent);
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing((w * LU - gapAdvance) / spacingUnit());
    append(body, QString(GAP), f);
    body.text += ZWSP;
    return pos;
  }

  static void append(Target &t, const QString &text, const QTextCharFormat &fmt) {
    const int pos = static_cast<int>(t.text.size());
    t.text += text;
    // Text without a format of its own gets no range and falls back to the layout's font.
    if (fmt != QTextCharFormat() && !text.isEmpty()) {
      t.formats.push_back({pos, static_cast<int>(text.size()), fmt});
    }
  }

private:
  // The original's removed text, struck through in its place (redline form).
  void removedText(Target &t, bool inLabel, const MarkCaret &c) {
    QString text = *c.del;
    const bool block = text.contains(QLatin1Char('\n'));
    if (block) {
      text = text.trimmed();
      static const QRegularExpression breakRun(QStringLiteral("\\s*\\n\\s*"));
      text.replace(breakRun, QString(LINE_SEP));
      if (!t.text.isEmpty() && !t.text.endsWith(LINE_SEP)) {
        t.text += LINE_SEP;
      }
    } else {
      static const QRegularExpression spaceRun(QStringLiteral("\\s+"));
      text.replace(spaceRun, QStringLiteral(" "));
    }
    text = withBreakOpportunities(text, trailingRun(t));
    QTextCharFormat f;
    f.setForeground(QColor::fromRgba(OLD_COLOR.light));
    f.setProperty(STRIKE, encode(LinePattern{}));
    const int pos = static_cast<int>(t.text.size());
    append(t, text, f);
    m_p.marks.push_back(
        {pos, pos + static_cast<int>(text.size()), -1, c.h, MarkClass::Old, inLabel});
    m_p.fills.push_back(
        {pos, pos + static_cast<int>(text.size()), QColor(0xFD, 0xE8, 0xEA), inLabel});
    if (block) {
      t.text += LINE_SEP;
    }
    partChars = true;
  }

  LayoutContext &m_ctx;
  ParaShape &m_p;
};

QTextCharFormat charFormat(const RunStyle &st, const ParaShape &p) {
  QTextCharFormat f;
  if (st.font) {
    f.setFontFamilies(*st.font);
  }
  const double pt = st.pt.value_or(p.pt);
  double raise = st.raise;
  if (st.shift != Shift::None) {
    f.setFontPointSize(SHIFT_SIZE * pt);
    raise += (st.shift == Shift::Super ? SUPER_RAISE : -SUB_DROP) * pt;
  } else if (st.pt) {
    f.setFontPointSize(*st.pt);
  }
  if (raise != 0) {
    f.setProperty(RAISE, raise * PX);
  }
  if (st.letterSpacing != 0) {
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(st.letterSpacing * PX * LU / spacingUnit());
  }
  if (st.scale != 100) {
    f.setFontStretch(st.scale);
  }
  if (st.bold) {
    f.setFontWeight(QFont::Bold);
  }
  if (st.italic) {
    f.setFontItalic(true);
  }
  if (st.underline) {
    f.setProperty(UNDERLINE, encode(*st.underline));
    if (st.underlineColor) {
      f.setProperty(UNDERLINE_COLOR, *st.underlineColor);
    }
  }
  if (st.strike) {
    f.setProperty(STRIKE, encode(*st.strike));
  }
  if (st.caps) {
    f.setFontCapitalization(QFont::AllUppercase);
  } else if (st.smallCaps) {
    f.setFontCapitalization(QFont::SmallCaps);
  }
  if (st.color) {
    f.setForeground(*st.color);
  }
  return f;
}

bool floats(const PicturePiece &pic) { return pic.anchor.has_value(); }

// A picture's box in px; a declared size larger than the page is scaled down to fit it.
QSizeF pictureSize(const PicturePiece &pic, QSizeF page) {
  QSizeF size(std::max(0.0, pic.w) * PX, std::max(0.0, pic.h) * PX);
  // Written as a negated comparison so that an infinite size fails it as well; such a size is
  // replaced by the page's.
  if (!(size.width() < 1e9) || !(size.height() < 1e9)) {
    size = page;
  }
  // A 1200 x 600 picture on a 600 x 800 page becomes 600 x 300.
  if (size.width() > page.width() || size.height() > page.height()) {
    size = size.scaled(page, Qt::KeepAspectRatio);
  }
  return size;
}

MarkBox pictureMark(const PictureChange &c, QRectF rect) {
  MarkBox m;
  m.h = c.h;
  m.cls = c.cls;
  m.kind = MarkKind::Picture;
  m.rect = rect;
  m.label = c.label;
  return m;
}

// How far a font's single line reaches above and below the baseline, in ems: its line (ascent,
// descent and the gap of its tables) less its descent, and its descent; its ascent alone in a
// document that sets lines without their gap.
std::pair<double, double> fontReachEms(const QFont &font, bool leading) {
  static std::mutex mutex;
  static std::map<std::pair<QStringList, std::tuple<int, bool, bool>>, std::pair<double, double>>
      cache;
  const auto key = std::pair(font.families(), std::tuple(font.weight(), font.italic(), leading));
  const std::lock_guard lock(mutex);
  if (const auto it = cache.find(key); it != cache.end()) {
    return it->second;
  }
  QFont probe(font);
  probe.setPointSizeF(48);
  const QFontMetricsF metrics(probe, layoutDevice());
  const double em = 48 * PX * LU;
  const double descent = metrics.descent() / em;
  const std::pair reach(leading ? singleLineEms(probe) - descent : metrics.ascent() / em, descent);
  cache.emplace(key, reach);
  return reach;
}

// Word's single line follows the font (1.22 em for Calibri, 1.15 for Times New Roman); "auto"
// multiplies it, "exact" fixes the height, "atLeast" is a floor.
LineSpacing lineSpacing(const ParaProps &pp) {
  if (!pp.line || *pp.line == 0) {
    return {};
  }
  if (pp.lineRule == u"exact") {
    return {LineRule::Exact, std::abs(*pp.line) / TW};
  }
  if (pp.lineRule == u"atLeast") {
    return {LineRule::AtLeast, std::abs(*pp.line) / TW};
  }
  return {LineRule::Auto, std::abs(*pp.line) / 240.0};
}

// A line's height and where its text's top stands in it, for text `natural` px tall whose font's
// single line is `fontLine` px: as LibreOffice sets Word files, room added to a multiple of single
// lines lies under the text, room added to or taken from a fixed height above it.
std::pair<double, double> lineBox(const LineSpacing &s, double natural, double fontLine) {
  // LibreOffice lays out in whole twips: the font's line rounded, a multiple of it cut down.
  const double single = std::round(fontLine * TW) / TW;
  const double centred = (single - natural) / 2;
  switch (s.rule) {
  case LineRule::Auto: {
    const double h = std::floor(single * TW * s.value + 1e-6) / TW;
    return {h, centred + std::min(0.0, h - single)};
  }
  case LineRule::Exact:
    return {s.value, s.value - single + centred};
  case LineRule::AtLeast: {
    const double h = std::max(s.value, single);
    return {h, h - single + centred};
  }
  }
  return {single, centred};
}

// Where a paragraph's lines stand. In a right-to-left paragraph Word's left and right mean its
// start and end, as LibreOffice reads them: a paragraph aligned "left" stands at the right.
Qt::Alignment alignment(const std::optional<QString> &jc, bool rtl) {
  if (jc == u"both" || jc == u"distribute") {
    return Qt::AlignJustify;
  }
  if (jc == u"center") {
    return Qt::AlignHCenter;
  }
  const bool toEnd = jc == u"right" || jc == u"end";
  return Qt::AlignAbsolute | (toEnd != rtl ? Qt::AlignRight : Qt::AlignLeft);
}

std::shared_ptr<QTextLayout> makeLayout(Target &t, const QFont &font, Qt::Alignment align,
                                        QTextOption::WrapMode wrap, bool rtl) {
  auto layout = std::make_shared<QTextLayout>(t.text, font, layoutDevice());
  QTextOption opt(align);
  opt.setWrapMode(wrap);
  opt.setUseDesignMetrics(true);
  opt.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  layout->setTextOption(opt);
  layout->setFormats(t.formats);
  layout->setCacheEnabled(true);
  return layout;
}

// A text box anchored in a paragraph at `depth`: its fill and border, and its paragraphs laid out
// inside them at the box's width.
FloatingPicture textBox(LayoutContext &ctx, const TextFrame &t, int depth) {
  const FrameShape &s = t.shape;
  const double w = s.w * PX;
  const double inL = s.insL * PX, inT = s.insT * PX, inR = s.insR * PX, inB = s.insB * PX;
  const double inner = std::max(1.0, w - inL - inR);
  WordBox content;
  content.w = inner;
  const int outer = std::exchange(ctx.boxDepth, depth + 1);
  const bool wrapping = std::exchange(ctx.wrapping, false);
  double y = 0;
  for (size_t i = 0; t.content && i < t.count; ++i) {
    const auto *para = std::get_if<ParagraphBlock>(&t.content[i]);
    if (!para || para->boxDepth != depth + 1) {
      continue; // a table, which the model leaves out of text boxes, or a box inside this one
    }
    for (const auto &part : flowParagraph(ctx, *shapeParagraph(ctx, *para, false), inner)) {
      embed(ctx, content, *part, QPointF(0, y));
      y += part->h;
    }
  }
  ctx.boxDepth = outer;
  ctx.wrapping = wrapping;
  auto frame = std::make_shared<WordBox>();
  frame->w = w;
  frame->h = s.grows ? std::max(s.h * PX, y + inT + inB) : s.h * PX;
  if (const std::optional<QColor> fill = colorOf(s.fill)) {
    frame->fills.push_back({QRectF(0, 0, w, frame->h), *fill});
  }
  if (const std::optional<QColor> line = colorOf(s.line)) {
    // A line of no width is drawn as thin as the page shows one.
    const WordRule rule{QLineF(), std::max(s.lineW * PX, 1.0), *line, BorderStyle::Single};
    const QRectF r(0, 0, w, frame->h);
    for (const QLineF &side : {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                               QLineF(r.bottomLeft(), r.bottomRight()),
                               QLineF(r.topLeft(), r.bottomLeft())}) {
      frame->rules.push_back(rule.along(side));
    }
  }
  embed(ctx, *frame, content, QPointF(inL, inT));
  FloatingPicture out;
  out.pic.rect = QRectF(0, 0, w, frame->h);
  out.anchor = s.anchor;
  out.frame = std::move(frame);
  return out;
}

} // namespace

std::shared_ptr<ParaShape> shapeParagraph(LayoutContext &ctx, const ParagraphBlock &b,
                                          bool topLevel) {
  auto p = std::make_shared<ParaShape>();
  if (b.boxDepth != ctx.boxDepth) {
    p->skipped = true;
    return p;
  }
  const ParaProps &pp = b.p;
  const RunProps &defR = ctx.word->defR;
  p->pt = b.base.sz && b.base.sz != defR.sz ? *b.base.sz / 2.0 : ctx.pagePx / PX;
  p->px = p->pt * PX;
  const QStringList families =
      b.base.font && b.base.font != defR.font ? fontStack(*b.base.font) : ctx.pageFamilies;
  auto [font, made] = ctx.fonts.try_emplace({families, p->px});
  if (made) {
    font->second.font = pageFont(families, p->px);
    font->second.lineEms = singleLineEms(font->second.font);
    font->second.gapAdvance =
        QFontMetricsF(font->second.font, layoutDevice()).horizontalAdvance(GAP);
  }
  const ParaFont &pf = font->second;
  p->font = pf.font;
  p->families = families;
  p->spacing = lineSpacing(pp);
  const QFontMetricsF metrics(pf.font, layoutDevice());
  const bool leading = !ctx.word->noLeading;
  const double natural = (metrics.ascent() + metrics.descent()) / LU;
  const double single = leading ? pf.lineEms * p->px : natural;
  p->own = {0, 0, single - metrics.descent() / LU, metrics.descent() / LU};
  p->lineGuess = lineBox(p->spacing, natural, single).first;
  p->indL = pp.indL.value_or(0) / TW;
  p->indR = pp.indR.value_or(0) / TW;
  const double hang = pp.hang.value_or(0) / TW;
  p->first = hang != 0 ? -hang : pp.first.value_or(0) / TW;
  p->before = std::max(0, pp.before.value_or(0)) / TW;
  p->after = std::max(0, pp.after.value_or(0)) / TW;
  p->rtl = pp.bidi.value_or(false);
  for (auto side : {&BorderSet::top, &BorderSet::left, &BorderSet::bottom, &BorderSet::right}) {
    if (pp.borders && (*pp.borders.*side) && (*pp.borders.*side)->drawn()) {
      p->borders.*side = *pp.borders.*side;
    }
  }
  p->shade = colorOf(pp.shd);
  p->align = alignment(pp.jc, p->rtl);
  if (p->rtl) {
    std::swap(p->indL, p->indR); // the start and end indents stand at the right and the left
  }
  for (const TabStop &t : pp.tabs.value_or(std::vector<TabStop>{})) {
    if (t.align != TabAlign::Clear && t.align != TabAlign::Bar) {
      p->tabStops.push_back(t);
    }
  }
  p->defaultTab = std::max(1, ctx.word->defaultTab) / TW;
  p->pbb = topLevel && pp.pbb.value_or(false);
  p->keepNext = pp.keepNext.value_or(false);
  p->keepLines = pp.keepLines.value_or(false);
  p->widowControl = pp.widowControl.value_or(true);

  Shaper sh(ctx, *p);
  if (b.label) {
    const RunStyle st = runCss(b.labelR.value_or(b.base), b.base);
    const QTextCharFormat fmt = charFormat(st, *p);
    sh.emitText(true, b.ls, b.label->left(b.le - b.ls), fmt, st.background);
    const QString suff = b.suff.value_or(QStringLiteral("tab"));
    if (suff == u"tab") {
      Shaper::append(sh.label, QString(hang != 0 ? NBSP : EM_SPACE), fmt);
    } else if (suff == u"space") {
      Shaper::append(sh.label, QString(NBSP), fmt);
    }
    p->labelMinW = suff == u"nothing" ? 0 : std::max(0.0, hang);
    sh.placeCarets(true, b.le);
  }
  const bool flush = &b == ctx.flushAt;
  for (const Piece &piece : b.pieces) {
    switch (piece.t) {
    case PieceType::Text: {
      if (piece.text.isEmpty()) {
        break;
      }
      const RunStyle st = runCss(piece.r, b.base);
      const QTextCharFormat fmt = charFormat(st, *p);
      const QFont face = fmt.font().resolve(p->font);
      const bool ownFace = face.families() == p->font.families() &&
                           face.weight() == p->font.weight() && face.italic() == p->font.italic() &&
                           face.pointSizeF() == p->font.pointSizeF();
      const int from = static_cast<int>(sh.body.text.size());
      sh.emitText(false, piece.s, piece.text, fmt, st.background);
      ParaShape::FontReach reach = p->own;
      if (!ownFace) {
        const auto [up, down] = fontReachEms(face, leading);
        const double px = face.pointSizeF() * PX;
        reach.up = up * px;
        reach.down = down * px;
      }
      reach.from = from;
      reach.to = static_cast<int>(sh.body.text.size());
      p->reaches.push_back(reach);
      p->hasText = true;
      break;
    }
    case PieceType::Tab: {
      sh.placeCarets(false, piece.s);
      QTextCharFormat f = charFormat(runCss(piece.r, b.base), *p);
      f.setProperty(TAB, piece.ptab ? 2 + static_cast<int>(piece.ptab->leader) : 1);
      if (piece.ptab) {
        p->ptabs.push_back(*piece.ptab);
      }
      Shaper::append(sh.body, QString(TAB_CHAR), f);
      sh.partChars = true;
      p->hasText = true;
      break;
    }
    case PieceType::Br:
      sh.placeCarets(false, piece.s);
      sh.body.text += LINE_SEP;
      break;
    case PieceType::Img: {
      sh.placeCarets(false, piece.s);
      if (!piece.img) {
        break;
      }
      const QSizeF size = pictureSize(*piece.img, floats(*piece.img) ? ctx.pageSize : ctx.textArea);
      std::optional<PictureChange> change;
      if (const auto it = ctx.pictures.find(piece.vi); it != ctx.pictures.end()) {
        change = it->second;
      }
      if (floats(*piece.img)) {
        FloatingPicture f;
        f.pic = {QRectF(QPointF(0, 0), size), piece.img};
        f.anchor = *piece.img->anchor;
        if (change) {
          f.mark = pictureMark(*change, f.pic.rect);
        }
        p->floating.push_back(std::move(f));
      } else {
        p->pics.push_back({sh.gap(size.width(), pf.gapAdvance), piece.img, size, change});
      }
      p->hasText = true;
      break;
    }
    case PieceType::Field: {
      const RunStyle st = runCss(piece.r, b.base);
      const QTextCharFormat fmt = charFormat(st, *p);
      QTextCharFormat hidden = fmt;
      hidden.setForeground(Qt::transparent);
      const int pos = static_cast<int>(sh.body.text.size());
      Shaper::append(sh.body, QString(ctx.fieldDigits, QLatin1Char('0')), hidden);
      p->fields.push_back(
          {pos, fmt, st.color.value_or(QColor::fromRgba(PAGE_TEXT)), piece.field == u"NUMPAGES",
           piece.fieldFormat});
      sh.partChars = true;
      p->hasText = true;
      break;
    }
    case PieceType::Lrpb:
      break; // where the saving program's pages ended: the flow finds its own
    case PieceType::Page:
      if (!topLevel) {
        break;
      }
      if (!p->hasText && p->splits.empty()) {
        p->breakBefore = true;
      } else if (p->hasText) {
        // A forced break ends the part: Qt 6.4 misplaces the glyphs of a justified line cut
        // short with setNumColumns, so the line before a saved break is not justified.
        sh.body.text += LINE_SEP;
        p->splits.push_back(static_cast<int>(sh.body.text.size()));
        sh.partChars = false;
        p->hasText = false;
      }
      break;
    }
  }
  // A change where the paragraph's text ends is shown there, not at the start of the next one.
  if (!b.pieces.empty()) {
    sh.placeCarets(false, b.pieces.back().e);
  }
  if (flush) {
    sh.placeCarets(false, INT_MAX);
  }
  if (!sh.partChars) {
    sh.body.text += LINE_SEP; // an empty paragraph keeps the height of one line
  }
  p->hasText = p->hasText || !p->splits.empty() || b.label.has_value();
  for (const TextFrame &frame : b.frames) {
    p->floating.push_back(textBox(ctx, frame, b.boxDepth));
  }
  p->layout =
      makeLayout(sh.body, p->font, p->align, QTextOption::WrapAtWordBoundaryOrAnywhere, p->rtl);
  if (b.label) {
    p->label = makeLayout(sh.label, p->font, Qt::AlignAbsolute | Qt::AlignLeft, QTextOption::NoWrap,
                          p->rtl);
  }
  return p;
}

namespace {

// The label laid out on one line; returns its box width.
double layoutLabel(ParaShape &p) {
  if (!p.label) {
    return 0;
  }
  p.label->beginLayout();
  QTextLine line = p.label->createLine();
  line.setLineWidth(1e6);
  p.label->endLayout();
  return std::max(p.labelMinW, line.naturalTextWidth() / LU);
}

// The paragraph's stops for Qt, in layout units from the text area's left edge; positional tabs
// add theirs, which depend on the width.
QList<QTextOption::Tab> tabStops(const ParaShape &p, double width) {
  QList<QTextOption::Tab> out;
  for (const TabStop &t : p.tabStops) {
    const double at = tabUnits(t.pos / TW);
    switch (t.align) {
    case TabAlign::Center:
      out.append(QTextOption::Tab(at, QTextOption::CenterTab));
      break;
    case TabAlign::Right:
      out.append(QTextOption::Tab(at, QTextOption::RightTab));
      break;
    case TabAlign::Decimal:
      out.append(QTextOption::Tab(at, QTextOption::DelimiterTab, DECIMAL_MARK));
      break;
    case TabAlign::Left:
    case TabAlign::Bar:
    case TabAlign::Clear:
      out.append(QTextOption::Tab(at, QTextOption::LeftTab));
      break;
    }
  }
  for (const PositionalTab &t : p.ptabs) {
    const double left = t.indent ? p.indL : 0, right = width - (t.indent ? p.indR : 0);
    switch (t.align) {
    case TabAlign::Center:
      out.append(QTextOption::Tab(tabUnits((left + right) / 2), QTextOption::CenterTab));
      break;
    case TabAlign::Right:
      out.append(QTextOption::Tab(tabUnits(right - 0.01), QTextOption::RightTab));
      break;
    default:
      out.append(QTextOption::Tab(tabUnits(left), QTextOption::LeftTab));
      break;
    }
  }
  std::sort(out.begin(), out.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
    return a.position < b.position;
  });
  return out;
}

// The widest line when laid out at `width` with `wrap`.
double widest(ParaShape &p, double width, QTextOption::WrapMode wrap) {
  QTextOption opt = p.layout->textOption();
  opt.setWrapMode(wrap);
  opt.setTabs(tabStops(p, 0));
  opt.setTabStopDistance(tabUnits(p.defaultTab));
  p.layout->setTextOption(opt);
  double w = 0;
  p.layout->beginLayout();
  for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
    line.setLineWidth(width * LU);
    w = std::max(w, line.naturalTextWidth() / LU);
  }
  p.layout->endLayout();
  return w + p.indL + p.indR + std::max(0.0, p.first + layoutLabel(p));
}

QRectF span(const QTextLine &line, int a, int b) {
  const double x0 = line.cursorToX(a) / LU;
  const double x1 = line.cursorToX(b) / LU;
  return {std::min(x0, x1), line.y() / LU, std::abs(x1 - x0), line.height() / LU};
}

// A glyph run's glyphs; characters without a glyph (no font covers them, or the font that does
// lacks them) become boxes. `end` is where the run's text ends, for the width of a last box.
void addGlyphs(ShapedLine &sl, const QGlyphRun &run, const QColor &color, double end,
               double raise) {
  const QRawFont raw = run.rawFont();
  const bool usable = isRealFont(raw);
  const QList<quint32> glyphs = run.glyphIndexes();
  QList<QPointF> positions = run.positions();
  if (glyphs.size() != positions.size()) {
    return;
  }
  for (QPointF &at : positions) {
    at = at / LU - QPointF(0, raise);
  }
  QList<QPointF> advances;
  GlyphSpan span;
  if (usable) {
    advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    span.font = {raw.familyName(), raw.styleName(), raw.pixelSize() / LU, raw.weight(),
                 raw.style() != QFont::StyleNormal};
  }
  span.color = color;
  const double em = usable ? raw.pixelSize() / LU : sl.ascent;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    if (usable && glyphs[i] != 0) {
      span.glyphs.push_back(glyphs[i]);
      span.positions.push_back(positions[i]);
      continue;
    }
    const double next = i + 1 < positions.size() ? positions[i + 1].x() : end;
    const double w =
        usable && i < advances.size() ? advances[i].x() / LU : next - positions[i].x();
    if (w > 0.5 && w < 4 * em) {
      sl.missing.emplace_back(positions[i].x() + 0.1 * w, positions[i].y() - 0.7 * em, 0.8 * w,
                              0.7 * em);
    }
  }
  if (!span.glyphs.empty()) {
    sl.spans.push_back(std::move(span));
  }
}

// The first of `runs` that draws glyphs in a real font: the one whose metrics place a line's
// underline, strike and tab leaders. Null when none does.
const QGlyphRun *firstDrawnRun(const QList<QGlyphRun> &runs) {
  for (const QGlyphRun &run : runs) {
    if (!run.positions().isEmpty() && isRealFont(run.rawFont())) {
      return &run;
    }
  }
  return nullptr;
}

// The font's underline and strike in page pixels rather than layout units.
DecorationMetrics pageMetrics(const QRawFont &font) {
  const DecorationMetrics m = decorationMetrics(font);
  return {m.underline / LU, m.underlineThickness / LU, m.strike / LU, m.strikeThickness / LU};
}

// The underline and strike of the text [a, b) of `line`, drawn in format `f`, from the metrics of
// the first font that draws it and under its glyphs' baseline. White space that ends the line is
// not underlined, nor the spaces of a words-only underline.
void decorate(ShapedLine &sl, const QTextLine &line, const QString &text, int a, int b,
              const QTextCharFormat &f, const QList<QGlyphRun> &runs, const QColor &color) {
  const std::optional<LinePattern> under = decode(f, UNDERLINE), strike = decode(f, STRIKE);
  if (!under && !strike) {
    return;
  }
  const QGlyphRun *first = firstDrawnRun(runs);
  if (first == nullptr) {
    return;
  }
  const DecorationMetrics m = pageMetrics(first->rawFont());
  const double baseline = first->positions().front().y() / LU - f.doubleProperty(RAISE);
  if (b >= line.textStart() + line.textLength()) {
    while (b > a && text.at(b - 1).isSpace()) {
      --b;
    }
  }
  const QColor underColor = f.hasProperty(UNDERLINE_COLOR) ? f.colorProperty(UNDERLINE_COLOR) : color;
  const auto add = [&](int p, int q) {
    const double x0 = line.cursorToX(p) / LU, x1 = line.cursorToX(q) / LU;
    if (std::abs(x1 - x0) < 0.01) {
      return;
    }
    if (under && (!under->wordsOnly || !text.at(p).isSpace())) {
      const double t = m.underlineThickness * (under->heavy ? 2 : 1);
      const double y = baseline + m.underline + (under->heavy ? t / 4 : 0) +
                       (under->doubled ? t : 0);
      sl.decorations.push_back({std::min(x0, x1), std::max(x0, x1), y, t, *under, underColor});
    }
    if (strike) {
      sl.decorations.push_back({std::min(x0, x1), std::max(x0, x1), baseline - m.strike,
                                m.strikeThickness, *strike, color});
    }
  };
  if (under && under->wordsOnly) {
    // Words and the white space between them in turn; only words are underlined.
    for (int p = a; p < b;) {
      int q = p;
      const bool space = text.at(p).isSpace();
      while (q < b && text.at(q).isSpace() == space) {
        ++q;
      }
      add(p, q);
      p = q;
    }
  } else {
    add(a, b);
  }
}

// The leader of the stop that a tab starting at `x` reaches: the first explicit stop past it.
TabLeader leaderOfStop(const std::vector<TabStop> &stops, double x) {
  for (const TabStop &t : stops) {
    if (t.pos / TW > x + 0.01) {
      return t.leader;
    }
  }
  return TabLeader::None;
}

// The dots or rule that fill the room a tab takes, at the height Word draws them.
void leaderLine(ShapedLine &sl, const QTextLine &line, int at, TabLeader leader,
                const QList<QGlyphRun> &runs, const QColor &color) {
  if (leader == TabLeader::None) {
    return;
  }
  // A tab has no glyph of its own: the line's text gives the font and the baseline.
  const QList<QGlyphRun> around =
      runs.isEmpty() ? line.glyphRuns(line.textStart(), line.textLength()) : runs;
  const QGlyphRun *first = firstDrawnRun(around);
  if (first == nullptr) {
    return;
  }
  const double x0 = line.cursorToX(at) / LU, x1 = line.cursorToX(at + 1) / LU;
  if (x1 - x0 < 2) {
    return;
  }
  const DecorationMetrics m = pageMetrics(first->rawFont());
  const double em = first->rawFont().pixelSize() / LU;
  const double baseline = first->positions().front().y() / LU;
  Decoration d{x0 + 0.1 * em, x1 - 0.1 * em, baseline, m.underlineThickness, {}, color};
  switch (leader) {
  case TabLeader::None:
    return;
  case TabLeader::Dot:
    d.pattern.stroke = Stroke::Dots;
    d.thickness = 0.09 * em;
    d.y = baseline - d.thickness / 2;
    break;
  case TabLeader::MiddleDot:
    d.pattern.stroke = Stroke::Dots;
    d.thickness = 0.09 * em;
    d.y = baseline - m.strike;
    break;
  case TabLeader::Hyphen:
    d.pattern.stroke = Stroke::Dashed;
    d.y = baseline - m.strike;
    break;
  case TabLeader::Underscore:
    d.y = baseline + m.underline;
    break;
  case TabLeader::Heavy:
    d.pattern.heavy = true;
    d.thickness *= 2;
    d.y = baseline + m.underline;
    break;
  }
  sl.decorations.push_back(d);
}

// The laid-out lines as glyphs and character edges, free of the font objects of this thread.
std::shared_ptr<const ShapedText> freeze(const QTextLayout &tl, int count,
                                         const std::vector<TabStop> &stops = {}) {
  auto out = std::make_shared<ShapedText>();
  const QList<QTextLayout::FormatRange> formats = tl.formats();
  const auto formatAt = [&](int pos) {
    QTextCharFormat f;
    for (const QTextLayout::FormatRange &r : formats) {
      if (r.start <= pos && pos < r.start + r.length) {
        f = r.format;
      }
    }
    return f;
  };
  for (int i = 0; i < count; ++i) {
    const QTextLine line = tl.lineAt(i);
    ShapedLine sl;
    sl.y = line.y() / LU;
    sl.h = line.height() / LU;
    sl.ascent = line.ascent() / LU;
    sl.start = line.textStart();
    sl.len = line.textLength();
    // Measuring a position costs a pass over its line: word edges are enough to place every
    // token exactly; the characters inside a word are spread evenly between them.
    const QString &text = tl.text();
    const auto opens = [&](int k) { // a word, a gap or a label's text begins at k
      const QChar before = text.at(k - 1);
      return before == u' ' || before == NBSP || before == ZWSP || before == LINE_SEP ||
             before == EM_SPACE || before == TAB_CHAR;
    };
    for (int k = sl.start; k <= sl.start + sl.len; ++k) {
      const bool closes = k < text.size() && opens(k + 1); // a word ends at k
      if (k == sl.start || k == sl.start + sl.len || opens(k) || closes) {
        sl.edges.emplace_back(k, static_cast<float>(line.cursorToX(k) / LU));
      }
    }
    std::vector<int> cuts{sl.start, sl.start + sl.len};
    for (const QTextLayout::FormatRange &r : formats) {
      for (const int at : {r.start, r.start + r.length}) {
        if (at > sl.start && at < sl.start + sl.len) {
          cuts.push_back(at);
        }
      }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const QTextCharFormat f = formatAt(cuts[c]);
      const bool coloured = f.hasProperty(QTextFormat::ForegroundBrush);
      if (coloured && f.foreground().color().alpha() == 0) {
        if (cuts[c + 1] - cuts[c] == 1 && text.at(cuts[c]) == GAP) {
          sl.text += u' '; // a tab's or a picture's gap parts the words around it
        }
        continue; // gaps and the room kept for page numbers
      }
      for (int k = cuts[c]; k < cuts[c + 1]; ++k) {
        if (const QChar ch = text.at(k); ch != ZWSP && ch != LINE_SEP) {
          sl.text += ch;
        }
      }
      const QColor color = coloured ? f.foreground().color() : QColor();
      const QList<QGlyphRun> runs = line.glyphRuns(cuts[c], cuts[c + 1] - cuts[c]);
      if (const int tab = f.intProperty(TAB); tab > 0) {
        sl.text += u' ';
        const TabLeader leader =
            tab == 1 ? leaderOfStop(stops, line.cursorToX(cuts[c]) / LU) : static_cast<TabLeader>(tab - 2);
        leaderLine(sl, line, cuts[c], leader, runs, color);
        continue;
      }
      const double end = line.cursorToX(cuts[c + 1]) / LU;
      for (const QGlyphRun &run : runs) {
        addGlyphs(sl, run, color, end, f.doubleProperty(RAISE));
      }
      decorate(sl, line, text, cuts[c], cuts[c + 1], f, runs, color);
    }
    int visible = sl.start + sl.len;
    while (visible > sl.start && (text.at(visible - 1).isSpace() || text.at(visible - 1) == ZWSP)) {
      --visible;
    }
    const double from = line.cursorToX(sl.start) / LU, to = line.cursorToX(visible) / LU;
    sl.x0 = std::min(from, to);
    sl.x1 = std::max(from, to);
    sl.text = sl.text.trimmed();
    out->lines.push_back(std::move(sl));
  }
  return out;
}

} // namespace

double ShapedLine::x(int pos) const {
  // Needs edges sorted by position, as freeze builds them. Positions outside the line get the x of
  // its nearest edge.
  const auto after = std::lower_bound(edges.begin(), edges.end(), pos,
                                      [](const auto &e, int p) { return e.first < p; });
  if (after == edges.end()) {
    return edges.empty() ? 0 : edges.back().second;
  }
  if (after->first == pos || after == edges.begin()) {
    return after->second;
  }
  const auto before = after - 1;
  // With edges (2, 10) and (6, 30), position 3 gives 10 + 20 * 1 / 4 = 15.
  return before->second + (after->second - before->second) * (pos - before->first) /
                              static_cast<double>(after->first - before->first);
}

const ShapedLine *ShapedText::lineFor(int pos) const {
  if (lines.empty()) {
    return nullptr;
  }
  // Finds the first line that starts after `pos` and steps back one; a position before the first
  // line gives the first. The pointer is valid only as long as this ShapedText.
  const auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                                   [](int p, const ShapedLine &l) { return p < l.start; });
  return it == lines.begin() ? &lines.front() : &*(it - 1);
}

double minWidth(ParaShape &p) { return p.skipped ? 0 : widest(p, 0, QTextOption::WordWrap); }
double maxWidth(ParaShape &p) { return p.skipped ? 0 : widest(p, 1e7, QTextOption::NoWrap); }

namespace {

// The room a border takes beside the text: its distance from the text and its width, in px.
double reach(const std::optional<Border> &b) { return b ? (b->space + b->width) * PX : 0; }

WordRule borderRule(const Border &b, QLineF along) {
  return {along, b.width * PX, b.color ? QColor::fromString(*b.color) : QColor(), b.style};
}

// A part's shading and borders: `strips` are its lines' tops and bottoms, the first and last
// reaching to the frame's edges; the top border is drawn on the paragraph's first part, the bottom
// one on its last. Shading is laid line by line, so that it follows the lines to their pages.
void frame(WordBox &box, const ParaShape &p, double width,
           const std::vector<std::pair<double, double>> &strips, bool first, bool last) {
  if (strips.empty() || (!p.shade && p.borders == BorderSet{})) {
    return;
  }
  const double x0 = p.indL - reach(p.borders.left), x1 = width - p.indR + reach(p.borders.right);
  if (p.shade) {
    std::vector<WordFill> shading;
    for (size_t k = 0; k < strips.size(); ++k) {
      // Each strip reaches a pixel into the next, so that no seam shows between them.
      const auto [top, bottom] = strips[k];
      const double overlap = k + 1 < strips.size() ? 1 : 0;
      shading.push_back({QRectF(x0, top, x1 - x0, bottom - top + overlap), *p.shade});
    }
    // Under the highlights of the text.
    box.fills.insert(box.fills.begin(), shading.begin(), shading.end());
  }
  const double top = strips.front().first, bottom = strips.back().second;
  const auto side = [&](const std::optional<Border> &b, auto &&line) {
    if (b) {
      box.rules.push_back(borderRule(*b, line(b->width * PX / 2)));
    }
  };
  if (first) {
    side(p.borders.top, [&](double half) { return QLineF(x0, top + half, x1, top + half); });
  }
  if (last) {
    side(p.borders.bottom,
         [&](double half) { return QLineF(x0, bottom - half, x1, bottom - half); });
  }
  side(p.borders.left, [&](double half) { return QLineF(x0 + half, top, x0 + half, bottom); });
  side(p.borders.right, [&](double half) { return QLineF(x1 - half, top, x1 - half, bottom); });
}

// The wrapped objects around a body paragraph, in its own coordinates: those of the paragraphs
// before it that reach down to it, and its own.
std::vector<Obstacle> lineObstacles(const LayoutContext &ctx, const ParaShape &p) {
  if (!ctx.wrapping) {
    return {};
  }
  std::vector<Obstacle> out = ctx.obstacles;
  const std::vector<Obstacle> own = obstaclesOf(p.floating, ctx.frame);
  out.insert(out.end(), own.begin(), own.end());
  const QPointF origin(ctx.frame.columnLeft, ctx.frame.paraTop);
  for (Obstacle &o : out) {
    o.rect.translate(-origin);
  }
  return out;
}

// A row of lines from `y` down: the stretches of `room` beside the obstacles, at least `least`
// wide, in reading order. Where none is left, the row moves down below what is in its way, and
// `y` with it; past all the obstacles it takes the whole room.
std::vector<Span> rowSpans(const std::vector<Obstacle> &obstacles, double &y, double h, Span room,
                           double least, bool rtl) {
  constexpr int MAX_MOVES = 64;
  for (int k = 0; k < MAX_MOVES && !obstacles.empty(); ++k) {
    std::vector<Span> spans = freeSpans(obstacles, y, y + h, room.x0, room.x1, least);
    if (!spans.empty()) {
      if (rtl) {
        std::reverse(spans.begin(), spans.end());
      }
      return spans;
    }
    const std::optional<double> below = belowObstacles(obstacles, y, y + h, room.x0, room.x1);
    if (!below || *below <= y) {
      break;
    }
    y = *below;
  }
  return {room};
}

} // namespace

double ParaShape::singleLine(int from, int to) const {
  double up = 0, down = 0;
  // The pieces stand in text order: the first that may overlap is found by its end.
  auto it = std::partition_point(reaches.begin(), reaches.end(),
                                 [&](const FontReach &r) { return r.to <= from; });
  for (; it != reaches.end() && it->from < to; ++it) {
    up = std::max(up, it->up);
    down = std::max(down, it->down);
  }
  return up > 0 ? up + down : own.up + own.down;
}

std::vector<std::shared_ptr<WordBox>> flowParagraph(LayoutContext &ctx, ParaShape &p,
                                                    double width) {
  if (p.skipped) {
    auto none = std::make_shared<WordBox>();
    none->w = width;
    return {none};
  }
  QTextLayout &tl = *p.layout;
  QTextOption opt = tl.textOption();
  opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  opt.setTabs(tabStops(p, width));
  opt.setTabStopDistance(tabUnits(p.defaultTab));
  tl.setTextOption(opt);
  const double labelW = layoutLabel(p);
  const QString &text = tl.text();

  // Inline pictures by position, to size the lines that hold them.
  std::vector<std::pair<int, double>> picAt;
  for (const ParaShape::Pic &pic : p.pics) {
    picAt.emplace_back(pic.pos, pic.size.height());
  }
  struct LineBox {
    double top, h;
    int part;
  };
  std::vector<LineBox> lines;
  std::vector<int> partFirst{0}; // first line of each part
  size_t split = 0;
  size_t pic = 0;
  // The floating objects the lines flow around; each row of lines takes the stretches beside
  // them, one line to a stretch.
  const std::vector<Obstacle> obstacles = lineObstacles(ctx, p);
  std::vector<Span> row;
  size_t nextSpan = 0;
  double rowTop = p.before + reach(p.borders.top), rowH = 0;
  double firstShift = 0; // how far an object moves the first line from its indent
  Span full;             // the row's room without the objects
  const auto startRow = [&](double y) {
    const double opening = lines.empty() ? p.first + labelW : 0;
    const double x0 = p.indL + (p.rtl ? 0 : opening);
    full = {x0, std::max(x0 + 1, width - p.indR - (p.rtl ? opening : 0))};
    row = rowSpans(obstacles, y, p.lineGuess, full, MIN_SPAN_EMS * p.px, p.rtl);
    if (lines.empty()) {
      firstShift = p.rtl ? full.x1 - row.front().x1 : row.front().x0 - full.x0;
    }
    rowTop = y;
    rowH = 0;
    nextSpan = 0;
  };
  // Whether the line ends inside a word, which only a line too narrow for the word does.
  const auto cutsWord = [&](const QTextLine &line) {
    const int e = line.textStart() + line.textLength();
    return line.textLength() > 0 && e < text.size() && !Shaper::opensBreak(text.at(e - 1)) &&
           !Shaper::opensBreak(text.at(e)) && text.at(e) != LINE_SEP;
  };
  tl.beginLayout();
  for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
    const int start = line.textStart();
    bool partStarts = false;
    if (split < p.splits.size() && p.splits[split] <= start) {
      if (line.lineNumber() > partFirst.back()) {
        partFirst.push_back(line.lineNumber());
        partStarts = true;
      }
      ++split;
    }
    const bool broken = start > 0 && text.at(start - 1) == LINE_SEP;
    if (lines.empty() || nextSpan >= row.size() || broken || partStarts) {
      startRow(partStarts ? 0 : lines.empty() ? rowTop : rowTop + rowH);
    }
    Span room = row[nextSpan++];
    line.setLineWidth(std::max(1.0, room.x1 - room.x0) * LU);
    // A stretch beside an object takes whole words: a word that does not fit goes on to the
    // next stretch, or to the next row.
    for (int k = 0; k < MAX_WORD_MOVES && cutsWord(line); ++k) {
      if (nextSpan < row.size()) {
        room = row[nextSpan++];
      } else if (row.size() > 1 || room.x0 > full.x0 || room.x1 < full.x1) {
        startRow(rowTop + std::max(rowH, p.lineGuess));
        room = row[nextSpan++];
      } else {
        break;
      }
      line.setLineWidth(std::max(1.0, room.x1 - room.x0) * LU);
    }
    const int end = start + line.textLength();
    double tallest = 0;
    while (pic < picAt.size() && picAt[pic].first < end) {
      tallest = std::max(tallest, picAt[pic++].second);
    }
    const double natural = (line.ascent() + line.descent()) / LU;
    const double single = p.singleLine(start, end);
    const auto [lineH, textTop] = lineBox(p.spacing, natural, single);
    // An inline picture stands on the baseline: the line grows above the text for it and
    // keeps its room under the baseline.
    const double below = std::max(0.0, lineH - textTop - line.ascent() / LU);
    const double h = std::max(lineH, tallest + below);
    line.setPosition(QPointF(room.x0, rowTop + h - lineH + textTop) * LU);
    lines.push_back({rowTop, h, static_cast<int>(partFirst.size()) - 1});
    rowH = std::max(rowH, h);
  }
  tl.endLayout();
  // A last empty line after a line break adds no height, as a trailing break does in Word.
  int drawn = tl.lineCount();
  if (drawn > 1 && tl.lineAt(drawn - 1).textLength() == 0 &&
      text.at(tl.lineAt(drawn - 2).textStart() + tl.lineAt(drawn - 2).textLength() - 1) ==
          LINE_SEP &&
      partFirst.back() < drawn - 1) {
    --drawn;
  }

  const std::shared_ptr<const ShapedText> body = freeze(tl, drawn, p.tabStops);
  std::vector<std::shared_ptr<WordBox>> parts;
  for (size_t i = 0; i < partFirst.size(); ++i) {
    auto box = std::make_shared<WordBox>();
    const int l0 = partFirst[i];
    const int l1 = i + 1 < partFirst.size() ? partFirst[i + 1] : drawn;
    box->w = width;
    const bool last = i + 1 == partFirst.size();
    const double top = i == 0 ? p.before : 0;
    const double bottom =
        (l1 > l0 ? lines[static_cast<size_t>(l1 - 1)].top + lines[static_cast<size_t>(l1 - 1)].h
                 : top) +
        (last ? reach(p.borders.bottom) : 0);
    box->h = bottom + (last ? p.after : 0);
    std::vector<std::pair<double, double>> strips; // each line's height, the frame's at the ends
    for (int l = l0; l < l1; ++l) {
      const LineBox &lb = lines[static_cast<size_t>(l)];
      strips.emplace_back(l == l0 ? top : lb.top, l + 1 == l1 ? bottom : lb.top + lb.h);
    }
    frame(*box, p, width, strips, i == 0, last);
    box->texts.push_back({body, l0, l1, {}});
    box->hasText = p.hasText;
    for (int l = l0; l < l1; ++l) {
      box->cuts.bottoms.push_back(lines[static_cast<size_t>(l)].top + lines[static_cast<size_t>(l)].h);
    }
    box->cuts.keepNext = p.keepNext;
    box->cuts.keepLines = p.keepLines;
    box->cuts.widowControl = p.widowControl;
    parts.push_back(std::move(box));
  }
  const auto lineOf = [&](int pos) {
    return std::clamp(
        tl.lineForTextPosition(std::clamp(pos, 0, static_cast<int>(text.size()))).lineNumber(), 0,
        drawn - 1);
  };
  const auto partOf = [&](int line) { return lines[static_cast<size_t>(line)].part; };
  WordBox &head = *parts.front();

  QTextLine labelLine;
  if (p.label) {
    labelLine = p.label->lineAt(0);
    const QTextLine firstLine = tl.lineAt(0);
    const double labelX =
        p.rtl ? width - p.indR - p.first - labelW - firstShift : p.indL + p.first + firstShift;
    labelLine.setPosition(
        QPointF(labelX * LU, firstLine.y() + firstLine.ascent() - labelLine.ascent()));
  }
  // The boxes of a range of the text, one per line it touches.
  const auto rects = [&](int a, int b, bool inLabel, auto &&each) {
    if (inLabel) {
      if (b > a) {
        each(0, span(labelLine, a, b), a, b);
      }
      return;
    }
    for (int l = lineOf(a), last = lineOf(std::max(a, b - 1)); l <= last; ++l) {
      const QTextLine line = tl.lineAt(l);
      const int lo = std::max(a, line.textStart());
      const int hi = std::min(b, line.textStart() + line.textLength());
      if (hi > lo) {
        each(partOf(l), span(line, lo, hi), lo, hi);
      }
    }
  };
  for (const ParaShape::Mark &m : p.marks) {
    rects(m.a, m.b, m.inLabel, [&](int part, QRectF r, int lo, int hi) {
      MarkBox box;
      box.h = m.h;
      box.cls = m.cls;
      box.rect = r.adjusted(-1, 0, 1, 0);
      box.redline = m.s < 0;
      box.s = m.s < 0 ? 0 : m.s + (lo - m.a);
      box.e = m.s < 0 ? 0 : box.s + (hi - lo);
      parts[static_cast<size_t>(part)]->marks.push_back(box);
    });
  }
  for (const ParaShape::Fill &f : p.fills) {
    rects(f.a, f.b, f.inLabel, [&](int part, QRectF r, int, int) {
      parts[static_cast<size_t>(part)]->fills.push_back({r, f.color});
    });
  }
  for (const ParaShape::Caret &c : p.carets) {
    const QTextLine line = c.inLabel ? labelLine : tl.lineAt(lineOf(c.pos));
    const double x = line.cursorToX(c.pos) / LU;
    const double baseline = (line.y() + line.ascent()) / LU;
    MarkBox box;
    box.h = c.h;
    box.cls = c.cls;
    box.kind = MarkKind::Caret;
    box.rect = QRectF(x - 4, baseline - (CARET_EMS - CARET_DROP_EMS) * p.px, 8, CARET_EMS * p.px);
    parts[static_cast<size_t>(c.inLabel ? 0 : partOf(lineOf(c.pos)))]->marks.push_back(box);
  }
  for (const ParaShape::Pic &pc : p.pics) {
    const int l = lineOf(pc.pos);
    const QTextLine line = tl.lineAt(l);
    const LineBox &lb = lines[static_cast<size_t>(l)];
    const double baseline = (line.y() + line.ascent()) / LU;
    const QRectF rect(QPointF(line.cursorToX(pc.pos) / LU, baseline - pc.size.height()), pc.size);
    WordBox &box = *parts[static_cast<size_t>(lb.part)];
    box.pictures.push_back({rect, pc.img});
    if (pc.change) {
      box.marks.push_back(pictureMark(*pc.change, rect));
    }
  }
  for (const ParaShape::Field &f : p.fields) {
    const int l = lineOf(f.pos);
    const QTextLine line = tl.lineAt(l);
    parts[static_cast<size_t>(partOf(l))]->fields.push_back(
        {QPointF(line.cursorToX(f.pos), line.y() + line.ascent()) / LU, f.format, p.families, p.px,
         f.color, f.numPages, f.numberFormat});
  }
  std::shared_ptr<const ShapedText> label;
  if (p.label) {
    label = freeze(*p.label, 1);
    head.texts.push_back({label, 0, 1, {}, true});
  }
  head.floating = p.floating;
  for (FloatingPicture &f : head.floating) {
    f.width = width;
  }
  for (const ParaShape::Frag &f : p.frags) {
    WordFragment &frag = ctx.fragments[static_cast<size_t>(f.index)];
    WordBox &box = *parts[static_cast<size_t>(f.inLabel ? 0 : partOf(lineOf(frag.pos)))];
    frag.box = &box;
    frag.text = f.inLabel ? label : body;
    frag.at = {};
    box.fragments.push_back(f.index);
  }
  return parts;
}

} // namespace tessaro
