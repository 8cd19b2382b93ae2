// What a laid-out Word page is made of: boxes of shaped text, table rules, pictures and
// page-number fields, each box in its own coordinates and placed on the page. A box is laid out
// once and shared by every page that shows it (the header and footer stand on all of them).
#pragma once

#include "views/page_plan.h"
#include "views/run_style.h"
#include "word/borders.h"
#include "word/docx_model.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTextCharFormat>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace tessaro {

// A font as a plain description, so that text shaped on one thread can be drawn on another
// (font objects belong to the thread that made them).
struct FontKey {
  QString family, style;
  double px = 0;
  int weight = 400;
  bool italic = false;
  friend bool operator<(const FontKey &a, const FontKey &b) {
    return std::tie(a.family, a.style, a.px, a.weight, a.italic) <
           std::tie(b.family, b.style, b.px, b.weight, b.italic);
  }
};

// Glyphs of one font and colour; positions relative to the text's origin.
struct GlyphSpan {
  FontKey font;
  QColor color; // invalid: the page's text colour
  std::vector<quint32> glyphs;
  std::vector<QPointF> positions;
};

// An underline or strike through one run's glyphs on one line, relative to the text's origin.
struct Decoration {
  double x0 = 0, x1 = 0;
  double y = 0;         // the middle of the (upper) line
  double thickness = 1; // of one line
  LinePattern pattern;
  QColor color; // invalid: the page's text colour
};

struct ShapedLine {
  double y = 0, h = 0; // the line's glyph box
  double ascent = 0;
  int start = 0, len = 0; // in the paragraph's laid-out text
  // x at the line's ends and at the edges of each word, by position; the positions inside a
  // word are spread evenly between them
  std::vector<std::pair<int, float>> edges;
  std::vector<GlyphSpan> spans;
  std::vector<Decoration> decorations;
  std::vector<QRectF> missing; // boxes drawn for characters that no font has a glyph for
  QString text;                // what the line shows, gaps as spaces
  double x0 = 0, x1 = 0;       // the ends of its visible text
  double x(int pos) const;
};

// A paragraph's laid-out lines, kept as glyphs and character edges.
struct ShapedText {
  std::vector<ShapedLine> lines;
  // The line holding position `pos` (the last line for positions past the end).
  const ShapedLine *lineFor(int pos) const;
};

// Lines [line0, line1) of a shaped paragraph; the lines' positions are relative to `at`.
struct WordText {
  std::shared_ptr<const ShapedText> text;
  int line0 = 0, line1 = 0;
  QPointF at;
  bool label = false; // a numbering label, drawn at the start of its paragraph's first line
};

struct WordPicture {
  QRectF rect;
  std::shared_ptr<const PicturePiece> img; // without `src` the striped placeholder is drawn
};

// A PAGE or NUMPAGES field: the number is written at paint time, from `left` on the baseline, in
// the run's format over the paragraph's font, in the field's own number format if it has one.
struct WordField {
  QPointF left;
  QTextCharFormat format;
  QStringList families;
  double px = 16;
  QColor color;
  bool numPages = false;
  QString numberFormat; // as a section's page-number format; empty: the field has none
};

// A drawn line: a table or paragraph border, a column or note separator. `line` runs along the
// middle of the border, whose `width` covers all its lines (the strands of a double border and
// the gap between them).
struct WordRule {
  QLineF line;
  double width = 1; // page pixels
  QColor color;     // invalid: the page's text colour
  BorderStyle style = BorderStyle::Single;
  WordRule translated(QPointF by) const {
    WordRule moved = *this;
    moved.line.translate(by);
    return moved;
  }
  // The same rule along another line.
  WordRule along(QLineF other) const {
    WordRule moved = *this;
    moved.line = other;
    return moved;
  }
};

struct WordFill {
  QRectF rect;
  QColor color;
};

struct WordBox;

// A floating picture or text box; its place on the page is worked out once the page is known.
struct FloatingPicture {
  WordPicture pic; // `rect` holds the size only; a text box has no picture
  PictureAnchor anchor;
  std::optional<MarkBox> mark; // a changed picture's outline, at the picture's origin
  std::shared_ptr<const WordBox> frame; // a text box: its fill, border and text, at its origin
  QPointF origin;   // the top left corner of the paragraph that anchors it, in its box
  double width = 0; // and that paragraph's width
};

// Where the page flow may end a page inside a body block, as block layout found it.
struct BlockCuts {
  std::vector<double> bottoms; // each line's (paragraph) or row's (table) bottom, top down
  std::vector<RowProps> rows;  // a table's rows, in step with `bottoms`
  bool table = false;
  bool keepNext = false, keepLines = false, widowControl = true;
};

// One laid-out block (a paragraph part or a table), or a header or footer, at its own origin.
struct WordBox {
  double w = 0, h = 0;
  bool hasText = false;        // text or a table: the page has content
  std::vector<WordFill> fills; // highlight colours behind the text
  std::vector<WordText> texts;
  std::vector<WordRule> rules; // borders and separators
  std::vector<WordPicture> pictures;
  std::vector<WordField> fields;
  std::vector<MarkBox> marks;
  std::vector<FloatingPicture> floating;
  std::vector<int> fragments; // indices of the side's drawn fragments that stand in this box
  BlockCuts cuts;             // body blocks only
};

// Where a placed box is drawn: with the text, or as a text box under or over it.
enum class BoxLayer { Text, Behind, Front };

struct PlacedBox {
  std::shared_ptr<const WordBox> box;
  QPointF at;
  bool live = true; // false for the quiet copies of the header and footer
  BoxLayer layer = BoxLayer::Text;
};

struct WordPageContent {
  std::vector<PlacedBox> boxes;
  std::vector<WordPicture> behind;   // floating pictures behind the text
  std::vector<WordPicture> floating; // floating pictures over it
  int pageCount = 1;                 // what NUMPAGES shows
  int number = 0;                    // what PAGE shows; 0: the page's own number
  QString numberFormat;              // the section's, for PAGE fields without their own
};

// What the field shows on a page whose PAGE number is `pageNumber`.
QString fieldText(const WordField &field, const WordPageContent &content, int pageNumber);

// Draws what lies under the text and the marks: floating pictures behind the text, highlights.
void paintWordUnder(QPainter &painter, const WordPageContent &content, const QRectF &exposed);
// Draws the text, tables, inline and floating pictures and page numbers, in page pixels.
void paintWordContent(QPainter &painter, const WordPageContent &content, int pageNumber,
                      const QRectF &exposed);

} // namespace tessaro
