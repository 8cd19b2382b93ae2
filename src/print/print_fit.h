// Fitting the pages of a sheet into their slots with one shared scale, and stacking a page's
// margin notes beside it without overlaps.
#pragma once

#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

namespace tessaro {

// One slot of a sheet: the page it shows (none for an empty slot), and what takes room beside or
// above the page.
struct SlotNeeds {
  std::optional<QSizeF> page; // zoom-1 pixels
  double captionH = 0;        // 0 without a caption
  bool notes = false;         // a notes column beside the page
};

struct SheetFit {
  double slotW = 0; // every slot's width
  double z = 1;     // the one scale of the sheet's pages
};

// Slots share the row's width less the gaps; every page of the sheet takes the smallest scale
// that fits any of them, never more than 125 % (× 0.995 so that rounding never overflows).
SheetFit fitPrintPages(double rowW, double rowH, const std::vector<SlotNeeds> &row);

// A vertical stretch of a page, in zoom-1 page pixels.
struct PageBand {
  double top = 0, bottom = 0;
  friend bool operator==(const PageBand &, const PageBand &) = default;
};

// Cuts a page `pageH` high into bands that fit their sheets, `firstH` on the first and `nextH` on
// the later ones (page pixels). A cut never crosses one of the page's text lines (`lines`, top and
// bottom) when a gap between lines lies in the lower half of the band; a page that fits is one
// band.
std::vector<PageBand> pageBands(double pageH, double firstH, double nextH,
                                std::vector<PageBand> lines);

struct NotesPlacement {
  double fontPx = 8.5;
  std::vector<double> tops; // from the top of the page, scaled
};

// Note i wants to stand at ys[i] (zoom-1 page pixels); `heightAt(i, fontPx)` is its height at a
// font size. The column is the scaled page's height: notes are pushed down past each other, then
// up inside the column, and the font shrinks by half pixels to 6 px until none overlaps.
NotesPlacement placeNotes(const std::vector<double> &ys, double z, double columnH,
                          const std::function<double(size_t, double)> &heightAt);

} // namespace tessaro
