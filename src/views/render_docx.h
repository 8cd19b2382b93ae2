// A Word side drawn as pages: the layout of its content with every change marked, the pages cut
// where the file saved page breaks and where they run too long, headers, footers, floating
// pictures and page numbers on every page.
#pragma once

#include "views/page_flow.h"
#include "views/page_plan.h"
#include "views/side_marks.h"
#include "views/word_layout_p.h"

#include <functional>
#include <optional>
#include <unordered_map>

namespace tessaro {

// What a Word side's layout keeps to locate any one of its characters, and to lay its header
// and footer out again once the number of pages is known.
// A header or footer part as a side draws it: laid out once at the text width of the first
// section that shows it; what its layout began with is kept, to lay it out again.
struct FurniturePart {
  const std::vector<Block> *blocks = nullptr;
  std::shared_ptr<WordBox> box; // null when it has no blocks or no page shows it
  double width = 0;
  bool sectionPages = false; // its count of pages is its section's (SECTIONPAGES)
  MarkCursor cursor;
  size_t begin = 0; // its first fragment
  // Quiet copies laid out at the text widths of the other sections that show it.
  std::vector<std::pair<double, std::shared_ptr<WordBox>>> copies;
};

// The header and footer part each page shows, numbered as in FurnitureMap (-1 for none), and
// how its number is written.
struct PageFurniture {
  int head = -1, foot = -1;
  QString numberFormat; // of the page's number; empty for decimal
};

struct WordLayout {
  std::vector<WordFragment> nodes; // the drawn fragments, in the order of `nodeStarts`
  std::vector<FurniturePart> heads, feet; // numbered as in FurnitureMap
  std::vector<PageFurniture> furniture;   // one per page of `body`
  std::shared_ptr<WordBox> head, foot;    // the boxes of heads[0] and feet[0]
  // Where a band of a box's live copy stands: the box's own origin on page `page`, for the
  // band from `from` to `to` of it.
  struct Place {
    int page = 0;
    QPointF at;
    double from = 0, to = 0;
  };
  std::unordered_map<const WordBox *, std::vector<Place>> places; // top down
  std::vector<BodyPage> body; // each page's body
  // For laying the header and footer out again.
  SideMarks marks;
  std::map<int, PictureChange> pictures;
};

// Draws side `sideIdx` of the comparison of `original` with `revised` (Word models, tokenized)
// with its marks; `redline` brings the original's removed text back, struck through, into the
// new version (side 1 only). The body is laid out and put onto pages; with `firstPages` above 0,
// only about that many pages are laid out.
RenderedSide renderDocx(const DocumentModel &original, const DocumentModel &revised, int sideIdx,
                        const ComparisonResult &result, bool redline, int firstPages = 0);

// Each page's header and footer (a part is live on the first page that shows it if a header,
// on the last if a footer, quiet copies elsewhere),
// floating pictures placed, page numbers filled in, `hunkPage` set.
void finishDocxPages(RenderedSide &side);

// renderDocx and finishDocxPages: the pages of a Word side as the window and
// the exports show them. Uses QImage-safe classes only, so it may run on a worker thread, and
// what it returns may be painted and measured on any thread.
// With `firstPages` above 0, a quick preview: only the first pages, as they will look (the page
// count that NUMPAGES shows and the pages of later changes come with the full layout).
RenderedSide renderWordSide(const DocumentModel &original, const DocumentModel &revised,
                            int sideIdx, const ComparisonResult &result, bool redline,
                            int firstPages = 0);

// The box of the character at `offset` of a laid-out Word side's text: the last drawn fragment
// that begins at or before it, measured at that character; none before the first fragment.
std::optional<CharBox> wordCharBox(const RenderedSide &side, int offset);

} // namespace tessaro
