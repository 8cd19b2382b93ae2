/*
 * Turns one PDF side of a comparison into page plans with marks. renderPdf first makes a plan for
 * each page, then has PdfMarker add text marks, carets and changed elements, in that order,
 * because the order decides which page a change is listed on. Text offsets become places on a page
 * through `placed`, which pdfRects, pdfCaret and pdfCharBox share. Positions are in points until
 * they are multiplied by PX.
 */
#include "views/pdf_view.h"

#include "core/strings.h"
#include "pdf/pdf_model.h"
#include "views/side_marks.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

constexpr double MARK_MARGIN = 1;   // points of mark around the characters
constexpr double BRIDGE_FH = 1.6;   // gaps narrower than this many font heights join a mark
constexpr double SAME_LINE_H = 0.4; // tops this close (in run heights) are one line
constexpr double CARET_HALF = 4;    // points each side of a caret's place
constexpr double VISUAL_MARGIN = 3; // points of outline around a changed element

// One positioned character: its run and its horizontal extent.
struct PlacedChar {
  const TextRun *run = nullptr;
  double x0 = 0, x1 = 0;
};

// Gives nothing for an offset that has no character on a page, and callers skip it. The result
// points into `pdf.items`, so it must not outlive the content.
std::optional<PlacedChar> placed(const PdfContent &pdf, int offset) {
  if (offset < 0 || static_cast<size_t>(offset) >= pdf.cItem.size() ||
      static_cast<size_t>(offset) >= pdf.cIdx.size()) {
    return std::nullopt;
  }
  const int item = pdf.cItem[static_cast<size_t>(offset)];
  const int idx = pdf.cIdx[static_cast<size_t>(offset)];
  if (item < 0 || static_cast<size_t>(item) >= pdf.items.size() || idx < 0) {
    return std::nullopt;
  }
  const TextRun &run = pdf.items[static_cast<size_t>(item)];
  // `xs` holds edges, so character `idx` needs the entry after its own as its right side.
  if (static_cast<size_t>(idx) + 1 >= run.xs.size() || run.page < 0 ||
      static_cast<size_t>(run.page) >= pdf.pages.size()) {
    return std::nullopt;
  }
  return PlacedChar{&run, run.xs[static_cast<size_t>(idx)], run.xs[static_cast<size_t>(idx) + 1]};
}

// A rectangle in page points grown by `margin` on every side, as page pixels at zoom 1.
QRectF pixels(double x0, double y0, double x1, double y1, double margin) {
  // The margin counts twice in the width: from 10 to 40 points with margin 1, the box starts at 12
  // px and is 32 × 4/3 = 42.7 px wide.
  return QRectF((x0 - margin) * PX, (y0 - margin) * PX, (x1 - x0 + 2 * margin) * PX,
                (y1 - y0 + 2 * margin) * PX);
}

MarkBox markBox(int h, MarkClass cls, MarkKind kind, const QRectF &rect) {
  MarkBox box;
  box.h = h;
  box.cls = cls;
  box.kind = kind;
  box.rect = rect;
  return box;
}

class PdfMarker {
public:
  PdfMarker(const DocumentModel &model, RenderedSide &side) : m_model(model), m_side(side) {}

  void text(int s, int e, int h, MarkClass cls) {
    for (const PdfRect &q : pdfRects(m_model, s, e)) {
      MarkBox box =
          markBox(h, cls, MarkKind::Mark, pixels(q.x0, q.top, q.x1, q.top + q.h, MARK_MARGIN));
      box.s = q.s;
      box.e = q.e;
      add(q.page, std::move(box), false);
    }
  }

  void caret(int pos, int h, MarkClass cls) {
    if (const auto c = pdfCaret(m_model, pos)) {
      const QRectF rect((c->x - CARET_HALF) * PX, c->top * PX, 2 * CARET_HALF * PX, c->h * PX);
      add(c->page, markBox(h, cls, MarkKind::Caret, rect), false);
    }
  }

  void visual(const Hunk &h, const VisualChange &vis, int sideIdx, bool otherIsPdf) {
    const bool own = vis.side == sideIdx;
    // The other side's rectangle is in that document's page points, so a ghost is drawn only when
    // that document is a PDF too. The test for no pages also keeps the clamp below from getting an
    // upper bound of -1.
    if (!vis.r || !vis.page || (!own && !otherIsPdf) || m_side.pages.empty()) {
      return;
    }
    // The other document may have more pages: index 7 on a side of five pages goes to the last,
    // index 4.
    const int page = std::clamp(*vis.page, 0, static_cast<int>(m_side.pages.size()) - 1);
    const Rect &r = *vis.r;
    MarkBox box = markBox(h.id, vis.side == 1 ? MarkClass::New : MarkClass::Old,
                          own ? MarkKind::Box : MarkKind::Ghost,
                          pixels(r.x0, r.y0, r.x1, r.y1, VISUAL_MARGIN));
    if (own) {
      box.label =
          tx(h.type == HunkType::Add ? QStringLiteral("Added") : QStringLiteral("Deleted"));
    }
    add(page, std::move(box), true);
  }

private:
  // `page` must be a valid index. A changed element overrides the page noted for its hunk, while
  // text and carets only fill it in when there is none yet.
  void add(int page, MarkBox box, bool setsPage) {
    const int number = page + 1;
    if (setsPage) {
      m_side.hunkPage[box.h] = number;
    } else {
      m_side.hunkPage.try_emplace(box.h, number);
    }
    m_side.pages[static_cast<size_t>(page)].marks.push_back(std::move(box));
  }

  const DocumentModel &m_model;
  RenderedSide &m_side;
};

} // namespace

// Walks the characters and widens the last rectangle while they stay on its line. Characters
// without a place are passed over without ending it, so its range from `s` to `e` may span some.
std::vector<PdfRect> pdfRects(const DocumentModel &model, int s, int e) {
  std::vector<PdfRect> out;
  if (!model.pdf) {
    return out;
  }
  const PdfContent &pdf = *model.pdf;
  e = std::min(e, static_cast<int>(pdf.cItem.size()));
  for (int i = std::max(0, s); i < e; ++i) {
    const auto c = placed(pdf, i);
    if (!c) {
      continue;
    }
    const TextRun &run = *c->run;
    if (!out.empty()) {
      PdfRect &q = out.back();
      // With a run height of 12 and a font height of 10, tops less than 4.8 points apart are one
      // line and gaps under 16 points are bridged. A character more than 1 point left of the
      // rectangle's start opens a new one.
      if (q.page == run.page && std::abs(q.top - run.top) < SAME_LINE_H * run.h &&
          c->x0 - q.x1 < BRIDGE_FH * run.fh && c->x0 >= q.x0 - 1) {
        q.x1 = std::max(q.x1, c->x1);
        q.h = std::max(q.h, run.h);
        q.e = i + 1;
        continue;
      }
    }
    out.push_back({run.page, c->x0, c->x1, run.top, run.h, i, i + 1});
  }
  return out;
}

std::optional<PdfCaret> pdfCaret(const DocumentModel &model, int pos) {
  if (!model.pdf) {
    return std::nullopt;
  }
  const PdfContent &pdf = *model.pdf;
  // The caret stands at the right edge of the nearest placed character before `pos`.
  for (int i = std::min(pos, static_cast<int>(pdf.cItem.size())) - 1; i >= 0; --i) {
    if (const auto c = placed(pdf, i)) {
      return PdfCaret{c->run->page, c->x1, c->run->top, c->run->h};
    }
  }
  // With no such character, as at position 0, it stands at the left edge of the first run that
  // lies on a page.
  for (const TextRun &run : pdf.items) {
    if (run.page >= 0 && static_cast<size_t>(run.page) < pdf.pages.size()) {
      return PdfCaret{run.page, run.xs.empty() ? run.x : run.xs.front(), run.top, run.h};
    }
  }
  return std::nullopt;
}

std::optional<CharBox> pdfCharBox(const DocumentModel &model, int offset) {
  if (!model.pdf) {
    return std::nullopt;
  }
  const auto c = placed(*model.pdf, offset);
  if (!c) {
    return std::nullopt;
  }
  const TextRun &run = *c->run;
  return CharBox{run.page, QRectF(c->x0 * PX, run.top * PX, (c->x1 - c->x0) * PX, run.h * PX)};
}

RenderedSide renderPdf(const ComparisonResult &result, const DocumentModel &original,
                       const DocumentModel &revised, int sideIdx) {
  const DocumentModel &model = sideIdx == 0 ? original : revised;
  const bool otherIsPdf = (sideIdx == 0 ? revised : original).kind == DocKind::Pdf;
  RenderedSide side;
  side.kind = DocKind::Pdf;
  // The side keeps a pointer, not a copy, so the model must outlive it.
  side.model = &model;
  if (!model.pdf) {
    return side;
  }
  const std::vector<PdfPage> &pages = model.pdf->pages;
  side.pages.reserve(pages.size());
  // Adds one plan per page in order, so that a run's page index also finds its plan.
  for (size_t i = 0; i < pages.size(); ++i) {
    PagePlan plan;
    plan.size = QSizeF(pages[i].w * PX, pages[i].h * PX);
    plan.number = static_cast<int>(i) + 1;
    plan.pdfPage = static_cast<int>(i);
    side.pageW = std::max(side.pageW, plan.size.width());
    side.pages.push_back(std::move(plan));
  }
  for (const TextRun &run : model.pdf->items) {
    if (run.unsure && run.page >= 0 && static_cast<size_t>(run.page) < side.pages.size()) {
      side.pages[static_cast<size_t>(run.page)].unsure.push_back(
          QRectF(run.x * PX, run.top * PX, run.w * PX, run.h * PX));
    }
  }
  PdfMarker marker(model, side);
  const SideMarks marks = sideMarks(result, original, revised, sideIdx, false);
  for (const MarkRange &r : marks.ranges) {
    marker.text(r.s, r.e, r.h, r.cls);
  }
  for (const MarkCaret &c : marks.carets) {
    marker.caret(c.pos, c.h, c.cls);
  }
  // Comes last so that a changed element settles the hunk's page over its text marks.
  for (const Hunk &h : result.hunks) {
    if (h.vis) {
      marker.visual(h, *h.vis, sideIdx, otherIsPdf);
    }
  }
  return side;
}

} // namespace tessaro
