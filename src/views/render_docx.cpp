#include "views/render_docx.h"

#include "core/limits.h"
#include "core/strings.h"
#include "views/document_fonts.h"
#include "views/page_flow.h"

#include <algorithm>
#include <span>
#include <unordered_map>

namespace tessaro {
namespace {

std::map<int, PictureChange> pictureChanges(const ComparisonResult &result, int sideIdx) {
  std::map<int, PictureChange> out;
  for (const Hunk &h : result.hunks) {
    if (h.vis && h.vis->vi && h.vis->side == sideIdx) {
      out[*h.vis->vi] = {h.id, sideIdx == 1 ? MarkClass::New : MarkClass::Old,
                         tx(sideIdx == 1 ? QStringLiteral("Added") : QStringLiteral("Deleted"))};
    }
  }
  return out;
}

LayoutContext context(const DocumentModel &model, const WordLayout &layout, int digits) {
  LayoutContext ctx;
  ctx.word = model.word.get();
  ctx.marks = &layout.marks;
  ctx.pictures = layout.pictures;
  const RunProps &defR = model.word->defR;
  ctx.pageFamilies = fontStack(defR.font.value_or(QStringLiteral("Times New Roman")));
  ctx.pagePx = defR.sz.value_or(20) / 2.0 * PX;
  const PageGeometry g = pageGeometry(model.word->page);
  ctx.pageSize = g.page;
  ctx.textArea = QSizeF(g.width(), g.height());
  ctx.fieldDigits = digits;
  return ctx;
}

// A header or footer: its blocks stacked at the text width; none when it has no blocks.
std::shared_ptr<WordBox> furniture(LayoutContext &ctx, const std::vector<Block> &blocks) {
  if (blocks.empty()) {
    return nullptr;
  }
  return flowStack(ctx, shapeBlocks(ctx, blocks, 0), pageGeometry(ctx.word->page).width());
}

double within(double start, double end, double size, const AnchorPosition &a) {
  if (a.align == u"center") {
    return (start + end) / 2 - size / 2;
  }
  if (a.align == u"right" || a.align == u"bottom") {
    return end - size;
  }
  return start + a.off * PX;
}

// Where a floating picture stands on the page, in px from its top left corner.
QPointF anchorPoint(const FloatingPicture &f, const PageGeometry &g) {
  const AnchorPosition &h = *f.anchor.h;
  const AnchorPosition &v = *f.anchor.v;
  const double pw = g.page.width(), ph = g.page.height();
  const bool hPage = h.rel == u"page", vPage = v.rel == u"page";
  const double x = within(hPage ? 0 : g.left, hPage ? pw : pw - g.right, f.pic.rect.width(), h);
  const double y = within(vPage ? 0 : g.top, vPage ? ph : ph - g.bottom, f.pic.rect.height(), v);
  return {x, y};
}

// The body's sections with their pages and columns, blocks not yet laid out.
std::vector<FlowSection> bodySections(const WordContent &word) {
  std::vector<FlowSection> out;
  for (const Section &sec : word.sections) {
    FlowSection &s = out.emplace_back();
    s.geometry = pageGeometry(sec.page);
    s.columns = sectionColumns(sec.columns, s.geometry.width());
    s.separator = sec.columns.separator;
    s.start = sec.start;
    s.pageStart = sec.pageStart;
  }
  if (out.empty()) {
    FlowSection &s = out.emplace_back();
    s.geometry = pageGeometry(word.page);
    s.columns = {{0, s.geometry.width()}};
  }
  return out;
}

// The text offsets of the note numbers in `blocks`, in reading order.
void noteNumbers(std::span<const Block> blocks, std::vector<int> &out) {
  for (const Block &b : blocks) {
    if (const auto *p = std::get_if<ParagraphBlock>(&b)) {
      for (const Piece &piece : p->pieces) {
        if (piece.autoNumber) {
          out.push_back(piece.s);
        }
      }
    } else {
      for (const auto &row : std::get<TableBlock>(b).rows) {
        for (const TableCell &cell : row) {
          noteNumbers(cell.blocks, out);
        }
      }
    }
  }
}

// Where the line of the character at `offset` stands in its box, from the fragments laid out.
std::optional<std::pair<const WordBox *, double>> lineAt(const std::vector<WordFragment> &frags,
                                                          int offset) {
  const auto it = std::upper_bound(frags.begin(), frags.end(), offset,
                                   [](int o, const WordFragment &f) { return o < f.s; });
  if (it == frags.begin() || !std::prev(it)->text) {
    return std::nullopt;
  }
  const WordFragment &f = *std::prev(it);
  const ShapedLine *line = f.text->lineFor(f.pos + std::max(0, offset - f.s));
  return std::pair(f.box, f.at.y() + (line ? line->y + line->h / 2 : 0));
}

// The notes after the body laid out in their order: each footnote as one box, given to the
// block whose line refers to it; the endnotes, and footnotes nothing refers to, after the last
// section's text.
void placeNotes(LayoutContext &ctx, const WordContent &word, std::vector<FlowSection> &sections) {
  const std::span<const Block> all(word.blocks);
  FlowSection &last = sections.back();
  const double width = last.columns.front().w;
  std::vector<std::pair<int, std::shared_ptr<WordBox>>> footnotes; // by reference
  size_t at = std::min(word.notesAt, all.size());
  for (const NoteSpan &note : word.notes) {
    const size_t end = std::clamp(note.end, at, all.size());
    const std::span<const Block> blocks = all.subspan(at, end - at);
    at = end;
    if (note.endnote) {
      for (BodyBlock &b : layoutBody(ctx, blocks, width)) {
        last.blocks.push_back(std::move(b));
      }
    } else {
      footnotes.emplace_back(
          note.ref, flowStack(ctx, shapeBlocks(ctx, {blocks.begin(), blocks.end()}, 0), width));
    }
  }
  for (BodyBlock &b : layoutBody(ctx, all.subspan(at), width)) {
    last.blocks.push_back(std::move(b));
  }
  std::vector<int> refs;
  noteNumbers(all.first(std::min(word.notesAt, all.size())), refs);
  std::unordered_map<const WordBox *, BodyBlock *> blockOf;
  for (FlowSection &s : sections) {
    for (BodyBlock &b : s.blocks) {
      blockOf.emplace(b.box.get(), &b);
    }
  }
  std::vector<BodyBlock> unreferred;
  for (auto &[ref, box] : footnotes) {
    const auto line = ref >= 0 && static_cast<size_t>(ref) < refs.size()
                          ? lineAt(ctx.fragments, refs[static_cast<size_t>(ref)])
                          : std::nullopt;
    const auto block = line ? blockOf.find(line->first) : blockOf.end();
    if (block != blockOf.end()) {
      block->second->notes.push_back({line->second, std::move(box)});
    } else {
      unreferred.push_back({std::move(box), {}, false, false});
    }
  }
  std::move(unreferred.begin(), unreferred.end(), std::back_inserter(last.blocks));
}

int digits(int n) { return static_cast<int>(QString::number(std::max(1, n)).size()); }

bool hasFields(const std::shared_ptr<WordBox> &box) { return box && !box->fields.empty(); }

} // namespace

RenderedSide renderDocx(const DocumentModel &original, const DocumentModel &revised, int sideIdx,
                        const ComparisonResult &result, bool redline, int firstPages) {
  loadDocumentFonts();
  const DocumentModel &model = sideIdx == 0 ? original : revised;
  auto layout = std::make_shared<WordLayout>();
  layout->marks = sideMarks(result, original, revised, sideIdx, redline && sideIdx == 1);
  layout->pictures = pictureChanges(result, sideIdx);
  RenderedSide side;
  side.kind = QStringLiteral("docx");
  side.model = &model;
  if (!model.word) {
    return side;
  }
  const WordContent &word = *model.word;
  const PageGeometry g = pageGeometry(word.page);
  LayoutContext ctx = context(model, *layout, 1);
  ctx.flushAt = lastParagraph(word.foot.empty() ? word.blocks : word.foot);

  layout->headCursor = ctx.cursor;
  layout->head = furniture(ctx, word.head);
  std::vector<FlowSection> sections = bodySections(word);
  const std::span<const Block> all(word.blocks);
  double stopAt = firstPages > 0 ? (firstPages + 1) * g.height() : 0;
  size_t begin = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    // The notes follow the last section's text.
    const size_t last = std::clamp(word.notesAt, begin, all.size());
    const size_t end =
        i + 1 == sections.size() ? last : std::clamp(word.sections[i].end, begin, last);
    FlowSection &s = sections[i];
    ctx.textArea = QSizeF(s.columns.front().w, s.geometry.height());
    s.blocks = layoutBody(ctx, all.subspan(begin, end - begin), s.columns.front().w, stopAt);
    begin = end;
    for (const BodyBlock &b : s.blocks) {
      stopAt = stopAt > 0 ? std::max(1.0, stopAt - b.box->h) : 0;
    }
  }
  placeNotes(ctx, word, sections);
  layout->footCursor = ctx.cursor;
  layout->footBegin = ctx.fragments.size();
  layout->foot = furniture(ctx, word.foot);
  layout->nodes = std::move(ctx.fragments);

  // A header or footer taller than its margin pushes the body away from it.
  for (FlowSection &s : sections) {
    PageGeometry &sg = s.geometry;
    if (layout->head) {
      sg.top = std::min(std::max(sg.top, sg.header + layout->head->h), sg.page.height() / 2);
    }
    if (layout->foot) {
      sg.bottom = std::min(std::max(sg.bottom, sg.footer + layout->foot->h), sg.page.height() / 2);
    }
  }
  FlowedBody flowed = paginateBody(sections, limits::PAGINATE_MAX_PAGES);
  layout->body = std::move(flowed.pages);
  side.capped = flowed.capped;
  for (const BodyPage &body : layout->body) {
    PagePlan page;
    const PageGeometry &pg = body.geometry;
    // The page past the limit holds all the rest; the others are their paper.
    double bottom = pg.page.height();
    if (side.pages.size() == size_t{limits::PAGINATE_MAX_PAGES}) {
      for (const BodySlice &s : body.slices) {
        bottom = std::max(bottom, s.at.y() + s.box->h + pg.bottom);
      }
    }
    page.size = QSizeF(pg.page.width(), bottom);
    page.number = static_cast<int>(side.pages.size()) + 1;
    side.pageW = std::max(side.pageW, pg.page.width());
    side.pages.push_back(std::move(page));
  }
  side.nodeStarts.reserve(layout->nodes.size());
  for (const WordFragment &f : layout->nodes) {
    side.nodeStarts.push_back(f.s);
  }
  side.word = layout;
  return side;
}

void finishDocxPages(RenderedSide &side) {
  if (!side.model || !side.model->word || !side.word) {
    return;
  }
  auto layout = std::make_shared<WordLayout>(*side.word);

  const int count = static_cast<int>(side.pages.size());
  // Page numbers wider than one digit: the header and footer again, with room for them.
  if (digits(count) > 1 && (hasFields(layout->head) || hasFields(layout->foot))) {
    const WordContent &word = *side.model->word;
    LayoutContext ctx = context(*side.model, *layout, digits(count));
    ctx.flushAt = lastParagraph(word.foot.empty() ? word.blocks : word.foot);
    ctx.cursor = layout->headCursor;
    layout->head = furniture(ctx, word.head);
    std::copy(ctx.fragments.begin(), ctx.fragments.end(), layout->nodes.begin());
    ctx.fragments.clear();
    ctx.cursor = layout->footCursor;
    layout->foot = furniture(ctx, word.foot);
    std::copy(ctx.fragments.begin(), ctx.fragments.end(),
              layout->nodes.begin() + static_cast<std::ptrdiff_t>(layout->footBegin));
  }
  layout->places.clear();
  side.hunkPage.clear();
  for (int i = 0; i < count; ++i) {
    PagePlan &page = side.pages[static_cast<size_t>(i)];
    const BodyPage &body = layout->body[static_cast<size_t>(i)];
    const PageGeometry &g = body.geometry;
    auto content = bodyContent(body);
    content->number = body.number;
    content->pageCount = count;
    page.marks.clear();
    std::vector<std::pair<const FloatingPicture *, bool>> floating;
    const auto addBox = [&](const WordBox *box, QPointF at, bool live,
                            const BodySlice *slice = nullptr) {
      for (MarkBox m : box->marks) {
        m.rect.translate(at);
        m.live = live;
        page.marks.push_back(m);
      }
      for (const FloatingPicture &f : box->floating) {
        floating.emplace_back(&f, live);
      }
      if (live) {
        if (slice) {
          layout->places[slice->source.get()].push_back(
              {i, at - QPointF(0, slice->from), slice->from, slice->from + box->h});
        } else {
          layout->places[box] = {{i, at, 0, box->h}};
        }
      }
    };
    for (size_t k = 0; k < body.slices.size() + body.notes.size(); ++k) {
      const PlacedBox &b = content->boxes[k];
      const size_t n = body.slices.size();
      addBox(b.box.get(), b.at, b.live, k < n ? &body.slices[k] : &body.notes[k - n]);
    }
    if (layout->head) {
      const QPointF at(g.left, g.header);
      content->boxes.push_back({layout->head, at, i == 0});
      addBox(layout->head.get(), at, i == 0);
    }
    if (layout->foot) {
      const QPointF at(g.left, page.size.height() - g.footer - layout->foot->h);
      content->boxes.push_back({layout->foot, at, i == count - 1});
      addBox(layout->foot.get(), at, i == count - 1);
    }
    for (const auto &[f, live] : floating) {
      const QPointF at = anchorPoint(*f, g);
      const WordPicture pic{f->pic.rect.translated(at), f->pic.img};
      (f->anchor.behind ? content->behind : content->floating).push_back(pic);
      if (f->mark) {
        MarkBox m = *f->mark;
        m.rect.translate(at);
        m.live = live;
        page.marks.push_back(m);
      }
    }
    for (const MarkBox &m : page.marks) {
      if (m.live) {
        side.hunkPage.emplace(m.h, i + 1);
      }
    }
    page.word = content;
  }
  side.word = layout;
}

RenderedSide renderWordSide(const DocumentModel &original, const DocumentModel &revised,
                            int sideIdx, const ComparisonResult &result, bool redline,
                            int firstPages) {
  RenderedSide side = renderDocx(original, revised, sideIdx, result, redline, firstPages);
  if (firstPages > 0 && side.pages.size() > static_cast<size_t>(firstPages)) {
    side.pages.resize(static_cast<size_t>(firstPages));
    auto layout = std::make_shared<WordLayout>(*side.word);
    layout->body.resize(side.pages.size());
    side.word = layout;
  }
  finishDocxPages(side);
  return side;
}

std::optional<CharBox> wordCharBox(const RenderedSide &side, int offset) {
  if (!side.word || side.nodeStarts.empty()) {
    return std::nullopt;
  }
  const auto it = std::upper_bound(side.nodeStarts.begin(), side.nodeStarts.end(), offset);
  if (it == side.nodeStarts.begin()) {
    return std::nullopt;
  }
  const WordFragment &f = side.word->nodes[static_cast<size_t>(it - side.nodeStarts.begin() - 1)];
  const auto placed = side.word->places.find(f.box);
  if (placed == side.word->places.end() || !f.text || f.len <= 0) {
    return std::nullopt;
  }
  const int pos = f.pos + std::min(offset - f.s, f.len - 1);
  const ShapedLine *line = f.text->lineFor(pos);
  if (line == nullptr) {
    return std::nullopt;
  }
  const int at = std::clamp(pos, line->start, line->start + line->len);
  const double x0 = line->x(at), x1 = line->x(std::min(at + 1, line->start + line->len));
  const QRectF r =
      QRectF(std::min(x0, x1), line->y, std::abs(x1 - x0), line->h).translated(f.at);
  // The band of the block that the character's line stands in, on whichever page it went.
  const std::vector<WordLayout::Place> &bands = placed->second;
  const auto band = std::find_if(bands.begin(), bands.end(), [&](const WordLayout::Place &p) {
    return r.center().y() < p.to;
  });
  const WordLayout::Place &p = band == bands.end() ? bands.back() : *band;
  return CharBox{p.page, r.translated(p.at)};
}

} // namespace tessaro
