// A print job as plain records: which page of which side stands in every slot of every sheet,
// the captions, the margin notes of a PDF new version, and the redline pages of a Word one.
#pragma once

#include "print/print_layout.h"
#include "views/page_plan.h"

#include <QDateTime>
#include <QPointF>

#include <array>
#include <optional>
#include <set>

namespace tessaro {

// What a job reads from the comparison on screen; everything must outlive the job.
struct PrintSource {
  std::array<const Side *, 2> sides{};
  const ComparisonResult *result = nullptr;
  std::array<const RenderedSide *, 2> pages{};   // each side's pages as the window shows them
  std::array<std::optional<QDateTime>, 2> dates; // `sideDate` of each side against the other
  QDateTime created;
  // A Word new version's redline pages when made ahead (in parallel with the others); else the
  // redline layout makes them.
  const RenderedSide *redlinePages = nullptr;
};

// The date each side shows against the other (`sideDate`): a Word file's saved date, a PDF's.
std::array<std::optional<QDateTime>, 2> printDates(const Side &original, const Side &revised);

// A removed passage of a PDF new version, noted in the margin beside where it was.
struct RedlineNote {
  int h = 0;
  bool replaced = false; // "Sostituito", else "Tolto"
  QString text;          // the removed words
  QPointF at;            // zoom-1 page pixels
};

// The notes of one page, in page order by y then x: one per removing text hunk not yet in `seen`,
// placed at the new text's highlight of a replacement or at the caret of a pure removal.
std::vector<RedlineNote> redlineNotes(const PagePlan &page, const ComparisonResult &result,
                                      const DocumentModel &original, std::set<int> &seen);

struct PrintSlot {
  int side = 0;
  const PagePlan *page = nullptr; // none: the side has no page facing the other's
  int pageIndex = -1;             // index of `page` in the side's pages
  QString caption;                // side by side only, an empty slot's too
  std::vector<RedlineNote> notes;
  // The redline of a PDF new version keeps a notes column when any page has a note.
  bool hasNotes = false;
};

struct PrintSheet {
  std::vector<PrintSlot> row; // one slot per printed side, in order
};

// The page of a side's text token, none where the token is not drawn.
std::optional<int> tokenPage(const RenderedSide &side, int token);

struct PrintJob {
  PrintLayout layout = PrintLayout::Both;
  std::optional<RenderedSide> redlinePages; // a Word new version drawn in redline mode
  std::array<const RenderedSide *, 2> pages{};
  std::vector<PrintSheet> sheets;
  bool landscape = false; // both sides, or a new version in PDF with margin notes
  int pdfPages = 0; // pages of PDF sides in the job, for the progress text
};

// Lays the job out: one sheet per page of the printed side; side by side, one sheet per pair of
// pages that hold the same text, and a sheet of its own, the other slot empty, for a page the
// other side has no counterpart for.
PrintJob planPrint(const PrintSource &source, PrintLayout layout);

} // namespace tessaro
