#include "views/render_docx.h"

#include "core/limits.h"
#include "core/strings.h"
#include "views/document_fonts.h"
#include "views/page_flow.h"
#include "word/docx_fields.h"
#include "word/xml_access.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <set>
#include <cmath>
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

// The header and footer part each section shows on each kind of page: its own, else the
// previous section's; none where no section up to it names one.
struct FurniturePlan {
  struct Parts {
    std::array<int, PAGE_KINDS> head{-1, -1, -1}, foot{-1, -1, -1};
    bool titlePage = false;
    QString numberFormat; // empty for decimal
  };
  std::vector<Parts> sections; // one per FlowSection
  bool evenAndOdd = false;
  bool sectionEndnotes = false;
  std::vector<bool> headSectionPages, footSectionPages;

  PageKind kindOf(const BodyPage &page) const {
    if (page.sectionFirst && sections[page.section].titlePage) {
      return PageKind::First;
    }
    return evenAndOdd && page.number % 2 == 0 ? PageKind::Even : PageKind::Default;
  }
};

FurniturePlan furniturePlan(const WordContent &word, size_t sections) {
  FurniturePlan plan;
  plan.sections.resize(sections);
  const std::shared_ptr<const FurnitureMap> &map = word.furniture;
  if (!map || map->sections.size() != sections) {
    // Without the file's map: the shown header and footer on every page.
    for (FurniturePlan::Parts &s : plan.sections) {
      s.head.fill(word.head.empty() ? -1 : 0);
      s.foot.fill(word.foot.empty() ? -1 : 0);
    }
    return plan;
  }
  plan.evenAndOdd = map->evenAndOdd;
  plan.sectionEndnotes = map->sectionEndnotes;
  plan.headSectionPages = map->headSectionPages;
  plan.footSectionPages = map->footSectionPages;
  for (size_t i = 0; i < sections; ++i) {
    const SectionFurniture &own = map->sections[i];
    FurniturePlan::Parts &s = plan.sections[i];
    s.titlePage = own.titlePage;
    if (own.numberFormat != u"decimal") {
      s.numberFormat = own.numberFormat;
    }
    for (size_t k = 0; k < PAGE_KINDS; ++k) {
      s.head[k] = own.head[k] >= 0 || i == 0 ? own.head[k] : plan.sections[i - 1].head[k];
      s.foot[k] = own.foot[k] >= 0 || i == 0 ? own.foot[k] : plan.sections[i - 1].foot[k];
    }
  }
  return plan;
}

// The kinds of page a section has.
std::vector<PageKind> kindsShown(const FurniturePlan &plan, size_t section) {
  std::vector<PageKind> out{PageKind::Default};
  if (plan.sections[section].titlePage) {
    out.push_back(PageKind::First);
  }
  if (plan.evenAndOdd) {
    out.push_back(PageKind::Even);
  }
  return out;
}

// A header's or footer's parts (the shown one, then the others), each with the text width of
// the first section that shows it; 0 for those no section shows.
std::vector<FurniturePart> furnitureParts(const std::vector<Block> &shown,
                                          const std::vector<std::vector<Block>> &others,
                                          const FurniturePlan &plan, bool head,
                                          const std::vector<FlowSection> &sections) {
  std::vector<FurniturePart> out(others.size() + 1);
  out[0].blocks = &shown;
  for (size_t i = 0; i < others.size(); ++i) {
    out[i + 1].blocks = &others[i];
  }
  const std::vector<bool> &sp = head ? plan.headSectionPages : plan.footSectionPages;
  for (size_t i = 0; i < out.size() && i < sp.size(); ++i) {
    out[i].sectionPages = sp[i];
  }
  for (size_t s = 0; s < sections.size(); ++s) {
    for (const PageKind k : kindsShown(plan, s)) {
      const auto &parts = head ? plan.sections[s].head : plan.sections[s].foot;
      const int part = parts[static_cast<size_t>(k)];
      if (part >= 0 && static_cast<size_t>(part) < out.size() &&
          out[static_cast<size_t>(part)].width == 0) {
        out[static_cast<size_t>(part)].width = sections[s].geometry.width();
      }
    }
  }
  return out;
}

// A header or footer: its blocks stacked at `width`; none when it has no blocks.
std::shared_ptr<WordBox> furniture(LayoutContext &ctx, const std::vector<Block> &blocks,
                                   double width) {
  if (blocks.empty() || width <= 0) {
    return nullptr;
  }
  return flowStack(ctx, shapeBlocks(ctx, blocks, 0), width);
}

// Lays out the parts that some page shows in the order of the side's text: the other parts,
// then the shown one.
void layOutParts(LayoutContext &ctx, std::vector<FurniturePart> &parts) {
  for (size_t k = 1; k <= parts.size(); ++k) {
    FurniturePart &part = parts[k % parts.size()];
    part.cursor = ctx.cursor;
    part.begin = ctx.fragments.size();
    part.box = furniture(ctx, *part.blocks, part.width);
  }
}

// The part a page shows, when laid out.
int shownPart(const std::vector<FurniturePart> &parts, int part) {
  return part >= 0 && static_cast<size_t>(part) < parts.size() &&
                 parts[static_cast<size_t>(part)].box
             ? part
             : -1;
}

// The last paragraph laid out: the footer's shown last, else the body's.
const ParagraphBlock *lastLaidOut(const WordContent &word, const std::vector<FurniturePart> &feet) {
  for (size_t k = 0; k < feet.size(); ++k) {
    const FurniturePart &part = feet[(feet.size() - k) % feet.size()];
    if (part.width > 0 && !part.blocks->empty()) {
      return lastParagraph(*part.blocks);
    }
  }
  return lastParagraph(word.blocks);
}

// A page's text area with room made for a header or footer taller than its margin.
PageGeometry pushedBy(PageGeometry g, const WordBox *head, const WordBox *foot) {
  if (head) {
    g.top = std::min(std::max(g.top, g.header + head->h), g.page.height() / 2);
  }
  if (foot) {
    g.bottom = std::min(std::max(g.bottom, g.footer + foot->h), g.page.height() / 2);
  }
  return g;
}

// The part's box laid out for a text area `width` wide.
const std::shared_ptr<WordBox> &boxFor(const FurniturePart &part, double width) {
  for (const auto &[w, box] : part.copies) {
    if (std::abs(w - width) < 0.5) {
      return box;
    }
  }
  return part.box;
}

const WordBox *partBox(const std::vector<FurniturePart> &parts, const std::array<int, PAGE_KINDS> &of,
                       PageKind kind, double width) {
  const int part = shownPart(parts, of[static_cast<size_t>(kind)]);
  return part >= 0 ? boxFor(parts[static_cast<size_t>(part)], width).get() : nullptr;
}

// A copy of the part at `width`, with its marks: its fragments are dropped, the side's text is
// located on the part's own layout.
std::shared_ptr<WordBox> quietCopy(LayoutContext &ctx, const FurniturePart &part, double width) {
  const MarkCursor cursor = ctx.cursor;
  const size_t fragments = ctx.fragments.size();
  ctx.cursor = part.cursor;
  std::shared_ptr<WordBox> box = furniture(ctx, *part.blocks, width);
  box->fragments.clear();
  ctx.fragments.resize(fragments);
  ctx.cursor = cursor;
  return box;
}

// Quiet copies of the parts that sections of other text widths show too.
void layOutCopies(LayoutContext &ctx, std::vector<FurniturePart> &parts, const FurniturePlan &plan,
                  bool head, const std::vector<FlowSection> &sections) {
  for (size_t s = 0; s < sections.size(); ++s) {
    const double width = sections[s].geometry.width();
    for (const PageKind k : kindsShown(plan, s)) {
      const auto &of = head ? plan.sections[s].head : plan.sections[s].foot;
      const int shown = shownPart(parts, of[static_cast<size_t>(k)]);
      if (shown < 0) {
        continue;
      }
      FurniturePart &part = parts[static_cast<size_t>(shown)];
      if (boxFor(part, width) == part.box && std::abs(part.width - width) >= 0.5) {
        part.copies.emplace_back(width, quietCopy(ctx, part, width));
      }
    }
  }
}

// Each section's text areas, pushed by the header and footer each of its kinds of page shows.
void makeRoom(std::vector<FlowSection> &sections, const FurniturePlan &plan,
              const WordLayout &layout) {
  for (size_t s = 0; s < sections.size(); ++s) {
    const FurniturePlan::Parts &parts = plan.sections[s];
    const auto area = [&](PageKind k) {
      const double width = sections[s].geometry.width();
      return pushedBy(sections[s].geometry, partBox(layout.heads, parts.head, k, width),
                      partBox(layout.feet, parts.foot, k, width));
    };
    if (parts.titlePage) {
      sections[s].first = area(PageKind::First);
    }
    if (plan.evenAndOdd) {
      sections[s].even = area(PageKind::Even);
    }
    sections[s].geometry = area(PageKind::Default);
  }
}

// What the anchors of a page's floating objects are measured from, for a paragraph standing at
// `top` in a column from `left` to `right`, in page px.
AnchorFrame anchorFrame(const PageGeometry &g, double left, double right, double top) {
  return {QRectF(QPointF(0, 0), g.page), QRectF(g.left, g.top, g.width(), g.height()), left,
          right, top};
}

// Where a floating object stands on the page: anchored in a paragraph whose box stands at `at`.
QPointF floatPlace(const FloatingPicture &f, const PageGeometry &g, QPointF at) {
  const QPointF origin = at + f.origin;
  return anchorPlace(f.anchor, f.pic.rect.size(),
                     anchorFrame(g, origin.x(), origin.x() + f.width, origin.y()),
                     f.frame != nullptr);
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
struct LineAt {
  const WordBox *box = nullptr;
  double top = 0, bottom = 0;
};
std::optional<LineAt> lineAt(const std::vector<WordFragment> &frags, int offset) {
  const auto it = std::upper_bound(frags.begin(), frags.end(), offset,
                                   [](int o, const WordFragment &f) { return o < f.s; });
  if (it == frags.begin() || !std::prev(it)->text) {
    return std::nullopt;
  }
  const WordFragment &f = *std::prev(it);
  const ShapedLine *line = f.text->lineFor(f.pos + std::max(0, offset - f.s));
  const double top = f.at.y() + (line ? line->y : 0);
  return LineAt{f.box, top, top + (line ? line->h : 0)};
}

std::unordered_map<const WordBox *, BodyBlock *> blocksByBox(std::vector<FlowSection> &sections) {
  std::unordered_map<const WordBox *, BodyBlock *> out;
  for (FlowSection &s : sections) {
    for (BodyBlock &b : s.blocks) {
      out.emplace(b.box.get(), &b);
    }
  }
  return out;
}

// The column breaks of the body's paragraphs, given to the blocks whose lines they end. The
// model reads them as line breaks; their element tells them apart.
void markColumnBreaks(const LayoutContext &ctx, std::span<const Block> body,
                      std::vector<FlowSection> &sections) {
  std::unordered_map<const WordBox *, BodyBlock *> blockOf;
  for (const Block &b : body) {
    const auto *p = std::get_if<ParagraphBlock>(&b);
    if (!p) {
      continue;
    }
    for (const Piece &piece : p->pieces) {
      if (piece.t != PieceType::Br || std::string_view(wa(piece.el, "type").value()) != "column") {
        continue;
      }
      if (blockOf.empty()) {
        blockOf = blocksByBox(sections);
      }
      const std::optional<LineAt> line = lineAt(ctx.fragments, piece.s);
      const auto block = line ? blockOf.find(line->box) : blockOf.end();
      if (block != blockOf.end()) {
        block->second->columnBreaks.push_back(line->bottom);
      }
    }
  }
}

// The notes after the body laid out in their order: each footnote as one box, given to the
// block whose line refers to it; the endnotes after the last section's text, or after their own
// section's with `sectionEndnotes`; footnotes nothing refers to after the last section's text.
void placeNotes(LayoutContext &ctx, const WordContent &word, std::vector<FlowSection> &sections,
                bool sectionEndnotes) {
  const std::span<const Block> all(word.blocks);
  std::vector<int> refs;
  noteNumbers(all.first(std::min(word.notesAt, all.size())), refs);
  const auto lineOf = [&](int ref) {
    return ref >= 0 && static_cast<size_t>(ref) < refs.size()
               ? lineAt(ctx.fragments, refs[static_cast<size_t>(ref)])
               : std::nullopt;
  };
  std::unordered_map<const WordBox *, size_t> sectionOf;
  for (size_t s = 0; sectionEndnotes && s < sections.size(); ++s) {
    for (const BodyBlock &b : sections[s].blocks) {
      sectionOf.emplace(b.box.get(), s);
    }
  }
  FlowSection &last = sections.back();
  std::vector<std::pair<int, std::shared_ptr<WordBox>>> footnotes; // by reference
  size_t at = std::min(word.notesAt, all.size());
  for (const NoteSpan &note : word.notes) {
    const size_t end = std::clamp(note.end, at, all.size());
    const std::span<const Block> blocks = all.subspan(at, end - at);
    at = end;
    if (note.endnote) {
      const std::optional<LineAt> line = sectionEndnotes ? lineOf(note.ref) : std::nullopt;
      const auto own = line ? sectionOf.find(line->box) : sectionOf.end();
      FlowSection &s = own != sectionOf.end() ? sections[own->second] : last;
      for (BodyBlock &b : layoutBody(ctx, blocks, s.columns.front().w)) {
        s.blocks.push_back(std::move(b));
      }
    } else {
      footnotes.emplace_back(note.ref, flowStack(ctx, shapeBlocks(ctx, {blocks.begin(), blocks.end()}, 0),
                                                 last.columns.front().w));
    }
  }
  for (BodyBlock &b : layoutBody(ctx, all.subspan(at), last.columns.front().w)) {
    last.blocks.push_back(std::move(b));
  }
  const std::unordered_map<const WordBox *, BodyBlock *> blockOf = blocksByBox(sections);
  std::vector<BodyBlock> unreferred;
  for (auto &[ref, box] : footnotes) {
    const std::optional<LineAt> line = lineOf(ref);
    const auto block = line ? blockOf.find(line->box) : blockOf.end();
    if (block != blockOf.end()) {
      block->second->notes.push_back({(line->top + line->bottom) / 2, std::move(box)});
    } else {
      unreferred.push_back({std::move(box), {}, false, false, {}, 0});
    }
  }
  std::move(unreferred.begin(), unreferred.end(), std::back_inserter(last.blocks));
}

int digits(int n) { return static_cast<int>(QString::number(std::max(1, n)).size()); }

// The box with its PAGE fields that have no number format of their own written out as `number`,
// so that the header or footer is laid out with the section's page number in its format.
std::shared_ptr<const WordBox> withPageNumber(const std::shared_ptr<WordBox> &box,
                                              const QString &number) {
  const auto page = [](const WordField &f) { return !f.numPages && f.numberFormat.isEmpty(); };
  if (std::none_of(box->fields.begin(), box->fields.end(), page)) {
    return box;
  }
  auto out = std::make_shared<WordBox>(*box);
  std::erase_if(out->fields, page);
  for (const WordField &f : box->fields) {
    if (!page(f)) {
      continue;
    }
    QTextLayout layout(number, f.format.font().resolve(pageFont(f.families, f.px)),
                       layoutDevice());
    layout.beginLayout();
    QTextLine tl = layout.createLine();
    tl.setLineWidth(1e4);
    layout.endLayout();
    auto text = std::make_shared<ShapedText>();
    ShapedLine &line = text->lines.emplace_back();
    line.h = tl.height() / LU;
    line.ascent = tl.ascent() / LU;
    line.len = static_cast<int>(number.size());
    line.text = number;
    line.x1 = tl.naturalTextWidth() / LU;
    line.edges = {{0, 0.f}, {line.len, static_cast<float>(line.x1)}};
    for (const QGlyphRun &run : layout.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      GlyphSpan span;
      span.font = {raw.familyName(), raw.styleName(), raw.pixelSize() / LU, raw.weight(),
                   raw.style() != QFont::StyleNormal};
      span.color = f.color;
      const QList<quint32> glyphs = run.glyphIndexes();
      span.glyphs.assign(glyphs.begin(), glyphs.end());
      for (const QPointF &at : run.positions()) {
        span.positions.push_back(at / LU);
      }
      line.spans.push_back(std::move(span));
    }
    out->texts.push_back({text, 0, 1, QPointF(f.left.x(), f.left.y() - line.ascent), false});
  }
  return out;
}

} // namespace

RenderedSide renderDocx(const DocumentModel &original, const DocumentModel &revised, int sideIdx,
                        const ComparisonResult &result, bool redline, int firstPages) {
  loadDocumentFonts();
  const DocumentModel &model = sideIdx == 0 ? original : revised;
  auto layout = std::make_shared<WordLayout>();
  layout->marks = sideMarks(result, original, revised, sideIdx, redline && sideIdx == 1);
  layout->pictures = pictureChanges(result, sideIdx);
  RenderedSide side;
  side.kind = DocKind::Docx;
  side.model = &model;
  if (!model.word) {
    return side;
  }
  const WordContent &word = *model.word;
  const PageGeometry g = pageGeometry(word.page);
  LayoutContext ctx = context(model, *layout, 1);
  std::vector<FlowSection> sections = bodySections(word);
  const FurniturePlan plan = furniturePlan(word, sections.size());
  layout->heads = furnitureParts(word.head, word.otherHeads, plan, true, sections);
  layout->feet = furnitureParts(word.foot, word.otherFeet, plan, false, sections);
  ctx.flushAt = lastLaidOut(word, layout->feet);

  layOutParts(ctx, layout->heads);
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
    const double left = s.geometry.left + s.columns.front().x;
    const AnchorFrame column =
        anchorFrame(s.geometry, left, left + s.columns.front().w, s.geometry.top);
    s.blocks =
        layoutBody(ctx, all.subspan(begin, end - begin), s.columns.front().w, stopAt, &column);
    begin = end;
    for (const BodyBlock &b : s.blocks) {
      stopAt = stopAt > 0 ? std::max(1.0, stopAt - b.box->h) : 0;
    }
  }
  markColumnBreaks(ctx, all.first(std::min(word.notesAt, all.size())), sections);
  placeNotes(ctx, word, sections, plan.sectionEndnotes);
  layOutParts(ctx, layout->feet);
  layOutCopies(ctx, layout->heads, plan, true, sections);
  layOutCopies(ctx, layout->feet, plan, false, sections);
  layout->head = layout->heads.front().box;
  layout->foot = layout->feet.front().box;
  layout->nodes = std::move(ctx.fragments);
  makeRoom(sections, plan, *layout);
  FlowedBody flowed = paginateBody(sections, limits::PAGINATE_MAX_PAGES);
  layout->body = std::move(flowed.pages);
  side.capped = flowed.capped;
  for (const BodyPage &body : layout->body) {
    const FurniturePlan::Parts &parts = plan.sections[body.section];
    const size_t kind = static_cast<size_t>(plan.kindOf(body));
    layout->furniture.push_back(
        body.blank ? PageFurniture{}
                   : PageFurniture{shownPart(layout->heads, parts.head[kind]),
                                   shownPart(layout->feet, parts.foot[kind]),
                                   parts.numberFormat});
  }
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
  // What each page's PAGE field shows, and the room the widest of them needs.
  std::vector<QString> numbers;
  int widest = digits(count);
  for (int i = 0; i < count; ++i) {
    const QString &fmt = layout->furniture[static_cast<size_t>(i)].numberFormat;
    const int n = layout->body[static_cast<size_t>(i)].number;
    numbers.push_back(fmt.isEmpty() ? QString() : pageNumberText(n, fmt));
    widest = std::max(widest, static_cast<int>(std::max(numbers.back().size(),
                                                          QString::number(n).size())));
  }
  // Page numbers wider than one digit: the headers and footers again, with room for them.
  const auto fields = [](const FurniturePart &p) { return p.box && !p.box->fields.empty(); };
  if (widest > 1 && (std::any_of(layout->heads.begin(), layout->heads.end(), fields) ||
                     std::any_of(layout->feet.begin(), layout->feet.end(), fields))) {
    LayoutContext ctx = context(*side.model, *layout, widest);
    ctx.flushAt = lastLaidOut(*side.model->word, layout->feet);
    for (std::vector<FurniturePart> *parts : {&layout->heads, &layout->feet}) {
      for (FurniturePart &part : *parts) {
        if (!part.box) {
          continue;
        }
        for (auto &[width, copy] : part.copies) {
          copy = quietCopy(ctx, part, width);
        }
        ctx.cursor = part.cursor;
        ctx.fragments.clear();
        part.box = furniture(ctx, *part.blocks, part.width);
        std::copy(ctx.fragments.begin(), ctx.fragments.end(),
                  layout->nodes.begin() + static_cast<std::ptrdiff_t>(part.begin));
      }
    }
    layout->head = layout->heads.front().box;
    layout->foot = layout->feet.front().box;
  }
  // A header is located on the first page that shows it, a footer on the last; a section's
  // count of pages for SECTIONPAGES.
  std::vector<int> firstShown(layout->heads.size(), -1), lastShown(layout->feet.size(), -1);
  std::vector<int> sectionPages;
  for (int i = 0; i < count; ++i) {
    const PageFurniture &f = layout->furniture[static_cast<size_t>(i)];
    if (f.head >= 0 && firstShown[static_cast<size_t>(f.head)] < 0) {
      firstShown[static_cast<size_t>(f.head)] = i;
    }
    if (f.foot >= 0) {
      lastShown[static_cast<size_t>(f.foot)] = i;
    }
    const size_t s = layout->body[static_cast<size_t>(i)].section;
    sectionPages.resize(std::max(sectionPages.size(), s + 1));
    ++sectionPages[s];
  }
  for (int i = 0; i < count; ++i) {
    PagePlan &page = side.pages[static_cast<size_t>(i)];
    const BodyPage &body = layout->body[static_cast<size_t>(i)];
    const PageGeometry &g = body.geometry;
    const PageFurniture &shown = layout->furniture[static_cast<size_t>(i)];
    const FurniturePart *head = shown.head >= 0 ? &layout->heads[static_cast<size_t>(shown.head)] : nullptr;
    const FurniturePart *foot = shown.foot >= 0 ? &layout->feet[static_cast<size_t>(shown.foot)] : nullptr;
    auto content = bodyContent(body);
    content->number = body.number;
    content->numberFormat = layout->furniture[static_cast<size_t>(i)].numberFormat;
    content->pageCount = (head && head->sectionPages) || (foot && foot->sectionPages)
                             ? sectionPages[body.section]
                             : count;
    page.marks.clear();
    // Each floating object with the box that holds it, where that stands, and whether it is live.
    struct Floating {
      const FloatingPicture *f;
      const WordBox *host;
      QPointF at;
      bool live;
    };
    std::vector<Floating> floating;
    const auto addBox = [&](const WordBox *box, QPointF at, bool live,
                            const BodySlice *slice = nullptr) {
      for (MarkBox m : box->marks) {
        m.rect.translate(at);
        m.live = live;
        page.marks.push_back(m);
      }
      for (const FloatingPicture &f : box->floating) {
        floating.push_back({&f, box, at, live});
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
    // The header stands first among the boxes, the footer last, as they are read.
    const QString &number = numbers[static_cast<size_t>(i)];
    if (head) {
      const std::shared_ptr<WordBox> &box = boxFor(*head, g.width());
      const QPointF at(g.left, g.header);
      const bool live = firstShown[static_cast<size_t>(shown.head)] == i;
      content->boxes.insert(content->boxes.begin(),
                            {number.isEmpty() ? box : withPageNumber(box, number), at, live});
      addBox(box.get(), at, live);
    }
    if (foot) {
      const std::shared_ptr<WordBox> &box = boxFor(*foot, g.width());
      const QPointF at(g.left, page.size.height() - g.footer - box->h);
      const bool live = lastShown[static_cast<size_t>(shown.foot)] == i;
      content->boxes.push_back({number.isEmpty() ? box : withPageNumber(box, number), at, live});
      addBox(box.get(), at, live);
    }
    // Text boxes stand after the box that holds their anchor, as they are read; their own
    // floating objects join the list.
    std::vector<std::pair<const WordBox *, PlacedBox>> frames;
    for (size_t k = 0; k < floating.size(); ++k) {
      const Floating fl = floating[k];
      const QPointF at = floatPlace(*fl.f, g, fl.at);
      if (fl.f->frame) {
        const BoxLayer layer = fl.f->anchor.behind ? BoxLayer::Behind : BoxLayer::Front;
        frames.push_back({fl.host, {fl.f->frame, at, fl.live, layer}});
        addBox(fl.f->frame.get(), at, fl.live);
        continue;
      }
      const WordPicture pic{fl.f->pic.rect.translated(at), fl.f->pic.img};
      (fl.f->anchor.behind ? content->behind : content->floating).push_back(pic);
      if (fl.f->mark) {
        MarkBox m = *fl.f->mark;
        m.rect.translate(at);
        m.live = fl.live;
        page.marks.push_back(m);
      }
    }
    std::set<const WordBox *> placedFrames;
    for (const auto &[host, placed] : frames) {
      auto it = std::find_if(content->boxes.begin(), content->boxes.end(),
                             [&](const PlacedBox &b) { return b.box.get() == host; });
      if (it != content->boxes.end()) {
        ++it;
      }
      while (it != content->boxes.end() && placedFrames.count(it->box.get())) {
        ++it;
      }
      content->boxes.insert(it, placed);
      placedFrames.insert(placed.box.get());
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
    layout->furniture.resize(side.pages.size());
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
