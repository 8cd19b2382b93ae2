// Page flow: a Word body's laid-out blocks put onto pages of its text area. The blocks come from
// block layout and never know their page; the flow never shapes text.
#pragma once

#include "views/page_plan.h"
#include "views/word_layout_p.h"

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

// The body's blocks of one page, top to bottom.
using BodyPage = std::vector<std::shared_ptr<WordBox>>;

// The body's blocks laid out at `width` and cut into pages where the file saved page breaks;
// with `stopAt` above 0, only until the blocks laid out are that high.
std::vector<BodyPage> flowBody(LayoutContext &ctx, const std::vector<Block> &blocks, double width,
                               double stopAt = 0);

// A page of body blocks stacked from the top margin.
PagePlan bodyPage(const BodyPage &boxes, const PageGeometry &g);
// The body's blocks of a page, before the furniture is added.
BodyPage bodyBoxes(const PagePlan &page);
std::shared_ptr<WordPageContent> bodyContent(const BodyPage &boxes, const PageGeometry &g);

// Splits pages whose content runs past the text area by more than 12 % (no saved page breaks)
// or 50 % (saved breaks), moving whole blocks; at most the first 2,000 pages are examined.
void paginateByHeight(RenderedSide &side);

} // namespace tessaro
