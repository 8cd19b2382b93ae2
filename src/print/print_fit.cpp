/*
 * Works out sheet geometry as plain numbers, without drawing: one scale for a row's pages, the
 * cuts of a page too tall for its sheet, and the places of margin notes. The functions share no
 * state and do not call each other. The scale z joins page pixels to layout pixels, so the painter
 * divides a sheet's height by z before it asks for bands.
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
    // For a page of 800 × 1000 in a space of 600 × 900, the smallest of 1.25, 0.75 and 0.9 is
    // 0.75, and the shrink makes it about 0.746.
    z = std::min(z, std::min({MAX_PRINT_ZOOM, pw / s.page->width(), h / s.page->height()}) *
                        FIT_SHRINK);
  }
  // z is still infinite when no slot has a usable page; the floor keeps it positive when a caption
  // or notes column leaves no room.
  fit.z = std::isinf(z) ? 1 : std::max(z, 0.01);
  return fit;
}

std::vector<PageBand> pageBands(double pageH, double firstH, double nextH,
                                std::vector<PageBand> lines) {
  std::vector<PageBand> bands;
  if (pageH <= 0 || firstH <= 0 || nextH <= 0) {
    return {{0, std::max(0.0, pageH)}};
  }
  std::sort(lines.begin(), lines.end(),
            [](const PageBand &a, const PageBand &b) { return a.top < b.top; });
  double top = 0;
  while (pageH - top > (bands.empty() ? firstH : nextH) + 0.5) {
    const double limit = top + (bands.empty() ? firstH : nextH);
    // The lowest point at or above the limit that no line covers, from the band's middle down.
    double cut = limit;
    double reach = top; // the bottom of the lines seen so far
    double best = -1;
    for (const PageBand &line : lines) {
      if (line.top >= limit) {
        break;
      }
      // With top 0, limit 400 and lines at 100-200, 300-380 and 390-410, best goes from 250 to
      // 385; the last line crosses the limit, so the cut stays at 385.
      if (line.top > reach && reach >= (top + limit) / 2) {
        best = (reach + line.top) / 2; // between two lines
      }
      reach = std::max(reach, line.bottom);
    }
    if (reach <= limit && reach >= (top + limit) / 2) {
      best = std::max(best, std::min(limit, reach + 1)); // below the last line that fits
    }
    // Without a gap in the lower half the cut stays at the limit, even through a line, so each
    // band still moves top forward.
    if (best > top) {
      cut = best;
    }
    bands.push_back({top, cut});
    top = cut;
  }
  bands.push_back({top, pageH});
  return bands;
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
    for (size_t i = 0; i < ys.size(); ++i) {
      out.tops[i] = std::max(ys[i] * z - NOTE_LIFT, end);
      end = out.tops[i] + heights[i] + NOTE_GAP;
    }
    double limit = columnH;
    for (size_t i = ys.size(); i-- > 0;) {
      // In a column of 100, two notes 40 high that want 70 and 75 end at 60 and 17. A third one
      // above them would need -26 and is held at 0, which makes it overlap the note at 17 and
      // calls for a smaller font.
      out.tops[i] = std::max(0.0, std::min(out.tops[i], limit - heights[i]));
      limit = out.tops[i] - NOTE_GAP;
    }
    bool overlap = false;
    for (size_t i = 1; i < ys.size() && !overlap; ++i) {
      overlap = out.tops[i] < out.tops[i - 1] + heights[i - 1];
    }
    // The smallest font is accepted even with overlaps, which ends the loop. The last heights
    // asked for are those of the returned font, and the painter draws the layouts it made for
    // them.
    if (!overlap || font <= NOTE_FONT_MIN) {
      return out;
    }
  }
}

} // namespace tessaro
