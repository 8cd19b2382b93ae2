/*
 * Computes sheet geometry without drawing: one scale for the pages of a row, and the tops and font
 * size of a page's margin notes. The notes are placed at the scale found for the row, in a column
 * as high as the scaled page.
 */
#include "print/print_fit.h"

#include "print/print_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {
namespace {

constexpr double NOTE_GAP = 3;
constexpr double NOTE_LIFT = 4; // a note's top above the point it stands for
constexpr double NOTE_FONT_START = 8.5, NOTE_FONT_MIN = 6, NOTE_FONT_STEP = 0.5;

} // namespace

SheetFit fitPrintPages(double rowW, double rowH, const std::vector<SlotNeeds> &row) {
  SheetFit fit;
  const double n = static_cast<double>(std::max<size_t>(1, row.size()));
  fit.slotW = (rowW - SLOT_GAP * (n - 1)) / n;
  double z = std::numeric_limits<double>::infinity();
  for (const SlotNeeds &s : row) {
    if (!s.page || s.page->width() <= 0 || s.page->height() <= 0) {
      continue;
    }
    const double h = rowH - (s.captionH > 0 ? s.captionH + CAPTION_GAP : 0);
    const double pw = fit.slotW - (s.notes ? NOTES_WIDTH + WRAP_GAP : 0);
    // A 210 × 297 mm page alone in a 190 × 276 mm row gives min(1.25, 0.905, 0.929) × 0.995 =
    // 0.90.
    z = std::min(z, std::min({MAX_PRINT_ZOOM, pw / s.page->width(), h / s.page->height()}) *
                        FIT_SHRINK);
  }
  // Still infinite when no slot had a usable page.
  fit.z = std::isinf(z) ? 1 : std::max(z, 0.01);
  return fit;
}

NotesPlacement placeNotes(const std::vector<double> &ys, double z, double columnH,
                          const std::function<double(size_t, double)> &heightAt) {
  NotesPlacement out;
  out.tops.assign(ys.size(), 0);
  std::vector<double> heights(ys.size());
  for (double font = NOTE_FONT_START;; font -= NOTE_FONT_STEP) {
    out.fontPx = font;
    for (size_t i = 0; i < ys.size(); ++i) {
      heights[i] = heightAt(i, font);
    }
    double end = 0;
    // Needs `ys` in ascending order, since each note is pushed below the one before. Wishes of 100
    // and 110 at z = 1 with heights of 20 give tops 96 and 119.
    for (size_t i = 0; i < ys.size(); ++i) {
      out.tops[i] = std::max(ys[i] * z - NOTE_LIFT, end);
      end = out.tops[i] + heights[i] + NOTE_GAP;
    }
    double limit = columnH;
    for (size_t i = ys.size(); i-- > 0;) {
      // In a column of 130 those tops move up to 110 and 87. The stop at 0 is what can bring
      // overlaps back when the column is too full.
      out.tops[i] = std::max(0.0, std::min(out.tops[i], limit - heights[i]));
      limit = out.tops[i] - NOTE_GAP;
    }
    bool overlap = false;
    for (size_t i = 1; i < ys.size() && !overlap; ++i) {
      overlap = out.tops[i] < out.tops[i - 1] + heights[i - 1];
    }
    // At the smallest size the tops are returned even with overlaps, so the loop ends.
    if (!overlap || font <= NOTE_FONT_MIN) {
      return out;
    }
  }
}

} // namespace tessaro
