/*
 * Plans a print job before anything is drawn: it picks the pages for the layout, pairs them by
 * index into sheets and adds captions or margin notes. planPrint walks the sheets in page order
 * and hands one `seen` set to redlineNotes throughout, so a removal that has marks on several
 * pages is noted once. The slots point into the rendered sides, which must stay alive while the
 * job is painted.
 */
#include "print/print_job.h"

#include "core/run.h"
#include "core/strings.h"
#include "views/change_list.h"
#include "views/render_docx.h"
#include "word/docx_package.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr int NOTE_SNIPPET_MAX = 260;

// Notes show words gone from the original, so pure insertions (a1 == a0), moves and visual changes
// get none.
bool notedHunk(const Hunk &h) { return !h.vis && h.type != u"move" && h.a1 > h.a0; }

} // namespace

std::array<std::optional<QDateTime>, 2> printDates(const Side &original, const Side &revised) {
  SideReaders dates;
  dates.docxModified = [](const WordPackage &src) { return src.modified; };
  return {sideDate(original, revised, dates), sideDate(revised, original, dates)};
}

std::vector<RedlineNote> redlineNotes(const PagePlan &page, const ComparisonResult &result,
                                      const DocumentModel &original, std::set<int> &seen) {
  std::vector<RedlineNote> notes;
  for (const MarkBox &m : page.marks) {
    if (m.h < 0 || static_cast<size_t>(m.h) >= result.hunks.size() || seen.contains(m.h)) {
      continue;
    }
    const Hunk &h = result.hunks[static_cast<size_t>(m.h)];
    if (!notedHunk(h)) {
      continue;
    }
    const bool replaced = h.b1 > h.b0;
    // A replacement has new text to stand beside; a pure removal leaves nothing on the new page
    // but its caret. With several fitting boxes, the first in `page.marks` wins.
    const bool rightBox = replaced ? (m.kind == MarkKind::Mark && m.cls == MarkClass::New)
                                   : m.kind == MarkKind::Caret;
    if (!rightBox) {
      continue;
    }
    // Entered only once a fitting box is found, so a hunk passed over here can still get its note
    // from a later mark or page.
    seen.insert(m.h);
    // A caret is pointed at in its middle, a highlight at its left edge.
    const double x = m.rect.left() + (m.kind == MarkKind::Caret ? m.rect.width() / 2 : 0);
    notes.push_back(
        {m.h, replaced, snippet(original, h.a0, h.a1, NOTE_SNIPPET_MAX), QPointF(x, m.rect.top())});
  }
  std::stable_sort(notes.begin(), notes.end(), [](const RedlineNote &a, const RedlineNote &b) {
    return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
  });
  return notes;
}

PrintJob planPrint(const PrintSource &source, PrintLayout layout) {
  PrintJob job;
  job.layout = layout;
  job.pages = source.pages;
  const std::vector<int> sides = printedSides(layout);
  const bool redline = layout == PrintLayout::Redline;
  // A PDF new version keeps its ordinary pages in the redline and gets margin notes instead.
  if (redline && source.sides[1]->kind == u"docx") {
    if (!source.redlinePages) {
      job.redlinePages =
          renderWordSide(source.sides[0]->model, source.sides[1]->model, 1, *source.result, true);
    }
    job.pages[1] = source.redlinePages ? source.redlinePages : &*job.redlinePages;
  }
  // Sides of 3 and 5 pages printed together make 5 sheets, the last two with an empty slot for the
  // shorter side.
  size_t sheets = 0;
  for (int i : sides) {
    const RenderedSide &side = *job.pages[static_cast<size_t>(i)];
    sheets = std::max(sheets, side.pages.size());
    if (side.kind == u"pdf") {
      job.pdfPages += static_cast<int>(side.pages.size());
    }
  }
  const bool notes = redline && source.sides[1]->kind == u"pdf";
  std::set<int> seen;
  for (size_t k = 0; k < sheets; ++k) {
    PrintSheet sheet;
    for (int i : sides) {
      const RenderedSide &side = *job.pages[static_cast<size_t>(i)];
      PrintSlot slot;
      slot.side = i;
      // Set even for a page without removals, so the room for the column, and with it the scale,
      // does not depend on whether there are notes.
      slot.hasNotes = notes;
      if (k < side.pages.size()) {
        slot.page = &side.pages[k];
        if (layout == PrintLayout::Both) {
          slot.caption = tx(QStringLiteral("{side}, p. {n} of {total}"),
                            {{"side", sideName(i)},
                             {"n", QString::number(k + 1)},
                             {"total", QString::number(side.pages.size())}});
        }
        if (notes) {
          slot.notes = redlineNotes(*slot.page, *source.result, source.sides[0]->model, seen);
        }
      }
      sheet.row.push_back(std::move(slot));
    }
    job.sheets.push_back(std::move(sheet));
  }
  return job;
}

} // namespace tessaro
