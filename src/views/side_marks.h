// The marks of one side, worked out from the comparison's hunks: highlighted ranges of the side's
// text and carets where something exists only on the other side. Shared by the Word and the PDF
// page views.
#pragma once

#include "core/records.h"
#include "views/page_plan.h"

#include <optional>
#include <vector>

namespace tessaro {

struct MarkRange {
  int s = 0, e = 0; // offsets in the side's text, end exclusive
  int h = 0;
  MarkClass cls = MarkClass::New;
};

struct MarkCaret {
  int pos = 0;
  int h = 0;
  MarkClass cls = MarkClass::New;
  std::optional<QString> del; // redline form: the original's removed text drawn here
};

struct SideMarks {
  std::vector<MarkRange> ranges; // by `s`; equal starts keep the hunks' order
  std::vector<MarkCaret> carets; // by `pos`; likewise
};

// The marks of side `sideIdx` (0 the original, 1 the new version) of the comparison of `original`
// with `revised`; `redline` adds the carets that bring the removed text back.
SideMarks sideMarks(const ComparisonResult &result, const DocumentModel &original,
                    const DocumentModel &revised, int sideIdx, bool redline);

// The original's text removed by `h`, with the white space that separates it from its neighbours.
QString removedText(const Hunk &h, const DocumentModel &original);

} // namespace tessaro
