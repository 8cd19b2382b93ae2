// The Word layout engine's inner parts, shared by the paragraph, table and side layouts.
#pragma once

#include "views/run_style.h"
#include "views/side_marks.h"
#include "views/word_floats.h"
#include "views/word_page.h"

#include <QTextLayout>

#include <map>
#include <memory>
#include <vector>

namespace tessaro {

inline constexpr double TW = 15; // twips per pixel
// Text is shaped for a device of 144 dpi, 1.5 of its units to a page pixel: Qt rounds a font's
// size to whole device pixels, and there every size in half-points is one (at 96 dpi 11 pt would
// be drawn 2.3 % too wide, 10 pt 2.5 % too narrow).
inline constexpr double LU = 1.5;

// A changed picture of this side.
struct PictureChange {
  int h = 0;
  MarkClass cls = MarkClass::New;
  QString label;
};

// A drawn text fragment: where it begins in the side's text and where it stands.
struct WordFragment {
  int s = 0, len = 0;
  std::shared_ptr<const ShapedText> text;
  int pos = 0; // where the fragment begins in the paragraph's laid-out text
  QPointF at;  // the layout's origin in its box
  const WordBox *box = nullptr;
};

// Both cursors only move forward through a side.
struct MarkCursor {
  size_t range = 0, caret = 0;
};

// A paragraph font with what the layout measures of it, made once per family list and size.
struct ParaFont {
  QFont font;
  double lineEms = 1.15; // Word's single line
  double gapAdvance = 0; // of the letter that stands for fixed gaps
};

// What laying out one Word side reads and fills.
struct LayoutContext {
  const WordContent *word = nullptr;
  const SideMarks *marks = nullptr;
  std::map<int, PictureChange> pictures; // by visual item index
  MarkCursor cursor;
  QStringList pageFamilies;
  double pagePx = 16;  // the page's font size
  QSizeF pageSize;     // floating pictures are capped to it
  QSizeF textArea;     // and inline ones to this
  int fieldDigits = 1; // digits reserved for page numbers
  std::vector<WordFragment> fragments;
  const ParagraphBlock *flushAt = nullptr; // the paragraph that takes the carets left at the end
  std::map<std::pair<QStringList, double>, ParaFont> fonts;
  // Body paragraphs flow around floating objects: where the paragraph being laid out stands on
  // its page as far as block layout can tell, and the wrapped objects there, in page px.
  bool wrapping = false;
  AnchorFrame frame;
  std::vector<Obstacle> obstacles;
  int boxDepth = 0; // text boxes being laid out inside each other
};

// A paragraph shaped into text, with everything placed on it; laid out into lines by `flow`.
struct ParaShape;

std::shared_ptr<ParaShape> shapeParagraph(LayoutContext &ctx, const ParagraphBlock &b,
                                          bool topLevel);
// The paragraph laid out at `width`: one box per part (saved page breaks cut it at the top level).
std::vector<std::shared_ptr<WordBox>> flowParagraph(LayoutContext &ctx, ParaShape &p, double width);
// Widths of the paragraph's longest word and of its longest line unbroken.
double minWidth(ParaShape &p);
double maxWidth(ParaShape &p);
// Whether a saved page break comes before any of the paragraph's text, and whether the
// paragraph asks for a page break before it.
bool breaksBefore(const ParaShape &p);
bool pageBreakBefore(const ParaShape &p);

// Blocks shaped in reading order, then laid out.
struct BlockShape;
std::vector<std::shared_ptr<BlockShape>> shapeBlocks(LayoutContext &ctx,
                                                     const std::vector<Block> &blocks, int depth);
// Stacks shaped blocks (no page breaks: header, footer, table cells) into one box.
std::shared_ptr<WordBox>
flowStack(LayoutContext &ctx, const std::vector<std::shared_ptr<BlockShape>> &blocks, double width);
// Moves everything of `child` into `parent`, at `at`.
void embed(LayoutContext &ctx, WordBox &parent, const WordBox &child, QPointF at);

// A body table laid out at `width`.
std::shared_ptr<WordBox> layoutTable(LayoutContext &ctx, const TableBlock &t, double width);

// The paint device text is laid out for: 144 dpi on every machine, a point is 2 of its units.
const QPaintDevice *layoutDevice();

// A colour as the file writes it ("#RRGGBB" or a colour's name); none when unset or unreadable.
std::optional<QColor> colorOf(const std::optional<QString> &written);

// The last paragraph of `blocks` in reading order, through tables.
const ParagraphBlock *lastParagraph(const std::vector<Block> &blocks);

} // namespace tessaro
