#include "views/page_flow.h"

#include "core/limits.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr double PAGINATE_LIMIT = 1.12;
constexpr double SAVED_BREAKS_LIMIT = 1.5;
constexpr int MIN_PAGE_TW = 1440, MAX_PAGE_TW = 31680 * 2;
constexpr double MIN_TEXT_PX = 48;

} // namespace

PageGeometry pageGeometry(const PageSetup &pg) {
  PageGeometry g;
  const double w = std::clamp(pg.w, MIN_PAGE_TW, MAX_PAGE_TW) / TW;
  const double h = std::clamp(pg.h, MIN_PAGE_TW, MAX_PAGE_TW) / TW;
  g.page = QSizeF(w, h);
  const auto margin = [](int tw, double room) { return std::clamp(tw / TW, 0.0, room); };
  g.left = margin(pg.left, w - MIN_TEXT_PX);
  g.right = margin(pg.right, w - MIN_TEXT_PX - g.left);
  g.top = margin(pg.top, h - MIN_TEXT_PX);
  g.bottom = margin(pg.bottom, h - MIN_TEXT_PX - g.top);
  g.header = margin(pg.header, h / 2);
  g.footer = margin(pg.footer, h / 2);
  return g;
}

std::vector<BodyPage> flowBody(LayoutContext &ctx, const std::vector<Block> &blocks, double width,
                               double stopAt) {
  std::vector<BodyPage> pages(1);
  double laid = 0;
  bool content = false; // the current page holds text or a table
  const auto newPage = [&] {
    pages.emplace_back();
    content = false;
  };
  for (const Block &b : blocks) {
    if (stopAt > 0 && laid > stopAt) {
      break;
    }
    if (const auto *para = std::get_if<ParagraphBlock>(&b)) {
      const std::shared_ptr<ParaShape> shape = shapeParagraph(ctx, *para, true);
      if ((pageBreakBefore(*shape) && content) || (breaksBefore(*shape) && !pages.back().empty())) {
        newPage();
      }
      const std::vector<std::shared_ptr<WordBox>> parts = flowParagraph(ctx, *shape, width);
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
          newPage();
        }
        pages.back().push_back(parts[i]);
        content = content || parts[i]->hasText;
        laid += parts[i]->h;
      }
    } else {
      pages.back().push_back(layoutTable(ctx, std::get<TableBlock>(b), width));
      laid += pages.back().back()->h;
      content = true;
    }
  }
  return pages;
}

std::shared_ptr<WordPageContent> bodyContent(const BodyPage &boxes, const PageGeometry &g) {
  auto content = std::make_shared<WordPageContent>();
  double y = g.top;
  for (const auto &box : boxes) {
    content->boxes.push_back({box, QPointF(g.left, y), true});
    y += box->h;
  }
  return content;
}

BodyPage bodyBoxes(const PagePlan &page) {
  BodyPage boxes;
  if (page.word) {
    for (const PlacedBox &b : page.word->boxes) {
      boxes.push_back(std::const_pointer_cast<WordBox>(b.box));
    }
  }
  return boxes;
}

PagePlan bodyPage(const BodyPage &boxes, const PageGeometry &g) {
  PagePlan page;
  page.word = bodyContent(boxes, g);
  double h = 0;
  for (const auto &b : boxes) {
    h += b->h;
  }
  page.size = QSizeF(g.page.width(), std::max(g.page.height(), g.top + h + g.bottom));
  return page;
}

void paginateByHeight(RenderedSide &side) {
  if (!side.model || !side.model->word) {
    return;
  }
  const PageGeometry g = pageGeometry(side.model->word->page);
  const double limit = side.contentH * (side.paginate ? PAGINATE_LIMIT : SAVED_BREAKS_LIMIT);
  std::vector<PagePlan> pages;
  size_t examined = 0;
  for (const PagePlan &page : side.pages) {
    const BodyPage boxes = bodyBoxes(page);
    // A long page is cut again and again: each cut leaves a page and goes on with the rest.
    std::vector<double> top{0};
    for (const auto &b : boxes) {
      top.push_back(top.back() + b->h);
    }
    size_t start = 0;
    while (examined < size_t{limits::PAGINATE_MAX_PAGES} && boxes.size() - start >= 2 &&
           top.back() - top[start] > limit) {
      ++examined;
      size_t cut = start + 1;
      while (cut < boxes.size() && top[cut + 1] - top[start] <= side.contentH + 1) {
        ++cut;
      }
      if (cut >= boxes.size()) {
        cut = start + 1; // none crosses: the first block stays, the others move on
      }
      pages.push_back(bodyPage(BodyPage(boxes.begin() + static_cast<std::ptrdiff_t>(start),
                                        boxes.begin() + static_cast<std::ptrdiff_t>(cut)),
                               g));
      start = cut;
    }
    if (start == 0) {
      pages.push_back(page);
      ++examined;
    } else {
      examined += examined < size_t{limits::PAGINATE_MAX_PAGES} ? 1 : 0;
      pages.push_back(
          bodyPage(BodyPage(boxes.begin() + static_cast<std::ptrdiff_t>(start), boxes.end()), g));
    }
  }
  side.pages = std::move(pages);
  for (size_t i = 0; i < side.pages.size(); ++i) {
    side.pages[i].number = static_cast<int>(i) + 1;
  }
}

} // namespace tessaro
