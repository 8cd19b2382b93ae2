// Page flow: a Word body's laid-out blocks put onto pages of its text area, as a word processor
// puts them: paragraphs cut between lines (widow and orphan control, kept lines, kept with the
// next), tables between rows (header rows repeated, rows that may not split moved whole, a row
// taller than the page cut inside its cells). The blocks come from block layout and never know
// their page; the flow never shapes text.
#pragma once

#include "views/page_plan.h"
#include "views/word_layout_p.h"

#include <optional>
#include <span>

namespace tessaro {

// A page's size and margins in px, kept within what paper can be, so that a damaged page setup
// still gives a readable text area.
struct PageGeometry {
  QSizeF page;
  double top = 0, bottom = 0, left = 0, right = 0, header = 0, footer = 0;
  double width() const { return page.width() - left - right; }
  double height() const { return page.height() - top - bottom; }
};

PageGeometry pageGeometry(const PageSetup &pg);

// A footnote that a block refers to: where the reference's line stands in the block, and the note
// laid out.
struct BlockNote {
  double y = 0;
  std::shared_ptr<WordBox> box;
};

// A laid-out body block and the break the document asks for before it.
struct BodyBlock {
  std::shared_ptr<WordBox> box;
  std::vector<BlockNote> notes; // top down
  bool breakIfText = false; // a new page unless the page holds no text yet (pageBreakBefore)
  bool breakIfAny = false;  // a new page unless the page holds nothing yet (a page break)
  std::vector<double> columnBreaks; // below the lines that end in a column break, top down
  // The paragraph's space before, which Word drops where an automatic break puts the block at
  // the top of a page or column.
  double spaceBefore = 0;
};

// The body's blocks laid out at `width`; with `stopAt` above 0, only until the blocks laid out
// are that high. A paragraph that `vanishes` takes no room, as LibreOffice reads it (Word gives
// it a line). With
// `column` (where the body's column stands on its pages, in page px), paragraphs flow around the
// floating objects that wrap text.
std::vector<BodyBlock> layoutBody(LayoutContext &ctx, std::span<const Block> blocks, double width,
                                  double stopAt = 0, const AnchorFrame *column = nullptr);

// A text column: its left edge from the text area's and its width, px.
struct Column {
  double x = 0, w = 0;
};

// A section's columns across a text area `width` wide; one column when they would not fit.
std::vector<Column> sectionColumns(const SectionColumns &cols, double width);

// A section's blocks and the pages they go on.
struct FlowSection {
  PageGeometry geometry;
  // The text area of its first page and of its even pages where their header or footer differ.
  std::optional<PageGeometry> first, even;
  std::vector<Column> columns;
  bool separator = false; // a line between the columns
  SectionStart start = SectionStart::NextPage;
  std::optional<int> pageStart;
  std::vector<BodyBlock> blocks;
};

// A band of a body block on a page: the whole block, or the part of it between two page ends.
struct BodySlice {
  std::shared_ptr<const WordBox> box; // what is drawn, at the band's own origin
  // The block it is cut from, kept while its bands are, since it is what the side's fragments
  // name.
  std::shared_ptr<const WordBox> source;
  double from = 0;                    // where the band begins in the block
  bool live = true;                   // false for a table's header rows repeated
  QPointF at;                         // on the page, px
};

struct BodyPage {
  std::vector<BodySlice> slices;
  std::vector<BodySlice> notes; // the footnotes at the page's foot
  PageGeometry geometry;        // of the section that began the page
  int number = 1;        // what the page's PAGE field shows
  std::vector<QLineF> separators;
  size_t section = 0;        // the section that began the page
  bool sectionFirst = false; // the first page of that section
  bool blank = false;        // left blank so that a section begins on an odd or even page
};

struct FlowedBody {
  std::vector<BodyPage> pages;
  bool capped = false; // `maxPages` were filled: the rest stands on the last page
};

// The sections' blocks onto pages; after `maxPages` pages the rest goes on one more page.
FlowedBody paginateBody(const std::vector<FlowSection> &sections, int maxPages);

// The part of `box` between `y0` and `y1`, at its own origin: whatever stands mostly inside the
// band, rules clipped to it, floating pictures with the first band only.
std::shared_ptr<WordBox> sliceBox(const WordBox &box, double y0, double y1);

// The page's body, then its footnotes, its column and note separators last.
std::shared_ptr<WordPageContent> bodyContent(const BodyPage &page);

} // namespace tessaro
