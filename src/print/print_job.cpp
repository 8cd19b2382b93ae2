/*
 * Turns a comparison into the list of sheets that the painter draws. planPrint first settles which
 * rendered pages stand for each side, then sheetPages groups their indexes into sheets, and each
 * index becomes a slot with its caption and notes. Side by side, pages are paired through
 * tokenPage, which finds the page a text token is drawn on. One set of hunks already noted is
 * passed along from page to page, so the sheets must be filled in printing order.
 */
#include "print/print_job.h"

#include "core/run.h"
#include "print/page_pairing.h"
#include "core/strings.h"
#include "views/change_list.h"
#include "views/pdf_view.h"
#include "views/render_docx.h"
#include "word/docx_package.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr int NOTE_SNIPPET_MAX = 260;

// The original's range must hold tokens: a hunk with a0 = a1 = 5 only inserts, and leaves no
// removed words to quote.
bool notedHunk(const Hunk &h) { return !h.vis && h.type != HunkType::Move && h.a1 > h.a0; }

// The page indexes of each sheet, per printed side in slot order.
std::vector<std::vector<std::optional<int>>> sheetPages(const PrintSource &source,
                                                        const PrintJob &job,
                                                        const std::vector<int> &sides) {
  std::vector<std::vector<std::optional<int>>> sheets;
  if (job.layout == PrintLayout::Both) {
    const auto pageOf = [&job](int side, int token) {
      return tokenPage(*job.pages[static_cast<size_t>(side)], token);
    };
    for (const PagePair &p :
         pairPages(static_cast<int>(job.pages[0]->pages.size()),
                   static_cast<int>(job.pages[1]->pages.size()),
                   sharedText(*source.result, pageOf))) {
      // Original first, in the order of printedSides, because planPrint reads entry j of a sheet
      // as a page of sides[j].
      sheets.push_back({p.a, p.b});
    }
    return sheets;
  }
  const int side = sides.front();
  const size_t n = job.pages[static_cast<size_t>(side)]->pages.size();
  for (size_t k = 0; k < n; ++k) {
    sheets.push_back({static_cast<int>(k)});
  }
  return sheets;
}

} // namespace

std::array<std::optional<QDateTime>, 2> printDates(const Side &original, const Side &revised) {
  SideReaders dates;
  dates.docxModified = [](const WordPackage &src) { return src.modified; };
  return {sideDate(original, revised, dates), sideDate(revised, original, dates)};
}

// Walks the page's marks and lets the first suitable one of each hunk place its note. The quoted
// words come from the original's tokens, as the new version no longer holds them.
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
    // A replacement can have several marks on a page; only the highlight of its new text will do,
    // while a pure removal has no new text and is placed by its caret.
    const bool rightBox = replaced ? (m.kind == MarkKind::Mark && m.cls == MarkClass::New)
                                   : m.kind == MarkKind::Caret;
    if (!rightBox) {
      continue;
    }
    // Recorded only once a suitable mark is found, so that an unsuitable one met earlier does not
    // use up the hunk's single note.
    seen.insert(m.h);
    // The note points at the middle of a caret but at the left edge of a highlight: a caret at 100
    // that is 4 wide gives 102.
    const double x = m.rect.left() + (m.kind == MarkKind::Caret ? m.rect.width() / 2 : 0);
    notes.push_back(
        {m.h, replaced, snippet(original, h.a0, h.a1, NOTE_SNIPPET_MAX), QPointF(x, m.rect.top())});
  }
  // placeNotes stacks notes in the order given, so they must run down the page; marks at the very
  // same point keep their order.
  std::stable_sort(notes.begin(), notes.end(), [](const RedlineNote &a, const RedlineNote &b) {
    return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
  });
  return notes;
}

// Goes from the token to its character offset in the model's text, then to the box of that
// character. The result is a zero-based index into side.pages, not a printed page number.
std::optional<int> tokenPage(const RenderedSide &side, int token) {
  if (!side.model) {
    return std::nullopt;
  }
  const TokenList &tk = side.model->tk;
  if (token < 0 || static_cast<size_t>(token) >= tk.s.size()) {
    return std::nullopt;
  }
  const int offset = tk.s[static_cast<size_t>(token)];
  const std::optional<CharBox> box =
      side.kind == DocKind::Pdf ? pdfCharBox(*side.model, offset) : wordCharBox(side, offset);
  // Callers may index side.pages with the result, so a box on a page outside that list counts as
  // not drawn.
  if (!box || box->page < 0 || static_cast<size_t>(box->page) >= side.pages.size()) {
    return std::nullopt;
  }
  return box->page;
}

PrintJob planPrint(const PrintSource &source, PrintLayout layout) {
  PrintJob job;
  job.layout = layout;
  job.pages = source.pages;
  const std::vector<int> sides = printedSides(layout);
  const bool redline = layout == PrintLayout::Redline;
  // Has to come before the pages are counted and grouped: the redline drawing may break into a
  // different number of pages than the one on screen, and everything below reads job.pages.
  if (redline && source.sides[1]->kind == DocKind::Docx) {
    if (!source.redlinePages) {
      job.redlinePages =
          renderWordSide(source.sides[0]->model, source.sides[1]->model, 1, *source.result, true);
    }
    job.pages[1] = source.redlinePages ? source.redlinePages : &*job.redlinePages;
  }
  for (int i : sides) {
    const RenderedSide &side = *job.pages[static_cast<size_t>(i)];
    if (side.kind == DocKind::Pdf) {
      // Only printed sides count: a PDF original of 3 pages beside a Word new version of 5 gives
      // 3.
      job.pdfPages += static_cast<int>(side.pages.size());
    }
  }
  const bool notes = redline && source.sides[1]->kind == DocKind::Pdf;
  // Lives across all sheets, so a replacement whose highlight runs on to the next page is noted
  // only on the first.
  std::set<int> seen;
  for (const std::vector<std::optional<int>> &pages : sheetPages(source, job, sides)) {
    PrintSheet sheet;
    for (size_t j = 0; j < sides.size(); ++j) {
      const int i = sides[j];
      const RenderedSide &side = *job.pages[static_cast<size_t>(i)];
      PrintSlot slot;
      slot.side = i;
      if (const std::optional<int> k = pages[j]) {
        // Points into the side's own page list, which must not be resized while the job is in use.
        slot.page = &side.pages[static_cast<size_t>(*k)];
        slot.pageIndex = *k;
        if (notes) {
          slot.notes = redlineNotes(*slot.page, *source.result, source.sides[0]->model, seen);
        }
      }
      if (layout == PrintLayout::Both) {
        slot.caption = slot.page ? tx(QStringLiteral("{side}, p. {n} of {total}"),
                                      {{"side", sideName(i)},
                                       {"n", QString::number(slot.page->number)},
                                       {"total", QString::number(side.pages.size())}})
                                 : tx(QStringLiteral("{side}: no page with this text"),
                                      {{"side", sideName(i)}});
      }
      sheet.row.push_back(std::move(slot));
    }
    job.sheets.push_back(std::move(sheet));
  }
  // A notes column only where there is something to note: else the pages fill portrait sheets.
  const bool anyNote = std::any_of(job.sheets.begin(), job.sheets.end(), [](const PrintSheet &s) {
    return std::any_of(s.row.begin(), s.row.end(),
                       [](const PrintSlot &slot) { return !slot.notes.empty(); });
  });
  // Known only after every page has been looked at, hence a second pass. A single note on page 7
  // gives pages 1 to 6 a notes column too, and turns the whole job to landscape.
  for (PrintSheet &sheet : job.sheets) {
    for (PrintSlot &slot : sheet.row) {
      slot.hasNotes = anyNote;
    }
  }
  job.landscape = layout == PrintLayout::Both || anyNote;
  return job;
}

} // namespace tessaro
