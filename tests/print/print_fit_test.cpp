/*
 * Checks the two calculations that fit a print sheet: the common scale and slot width of a row of
 * pages, and the font size and tops of notes beside a page. Expected values are built from the
 * layout constants, so changing a constant moves both sides of a check. The notes tests pass in a
 * height function in place of real text measuring.
 */
#include "print/print_fit.h"
#include "print/print_layout.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr double A4_W = 793.7, A4_H = 1122.5, A6_W = 396.9, A6_H = 559.4;

struct FitCase {
  const char *name;
  std::vector<SlotNeeds> row;
  double rowW, rowH;
  double z;
};

TEST(FitPrintPages, OneScaleForTheSheetCappedAtOneTwentyFive) {
  const double landscapeW = 277 * MM, landscapeH = 189 * MM, portraitW = 190 * MM;
  const double slot2 = (landscapeW - SLOT_GAP) / 2;
  const FitCase cases[] = {
      {"A4 alone on a portrait sheet, limited by height",
       {{QSizeF(A4_W, A4_H), 0, false}},
       portraitW,
       900,
       900 / A4_H * FIT_SHRINK},
      {"A6 alone is enlarged to at most 125 %",
       {{QSizeF(A6_W, A6_H), 0, false}},
       portraitW,
       276 * MM,
       MAX_PRINT_ZOOM * FIT_SHRINK},
      {"a pair of different sizes shares one scale: the small page is not enlarged",
       {{QSizeF(A4_W, A4_H), 14, false}, {QSizeF(A6_W, A6_H), 14, false}},
       landscapeW,
       landscapeH,
       (landscapeH - 14 - CAPTION_GAP) / A4_H * FIT_SHRINK},
      {"an empty slot keeps its share of the row but has no say",
       {{std::nullopt, 14, false}, {QSizeF(2000, 100), 14, false}},
       landscapeW,
       landscapeH,
       slot2 / 2000 * FIT_SHRINK},
      {"a notes column narrows the page",
       {{QSizeF(A4_W, 100), 0, true}},
       portraitW,
       1000,
       (portraitW - NOTES_WIDTH - WRAP_GAP) / A4_W * FIT_SHRINK},
  };
  for (const FitCase &c : cases) {
    SCOPED_TRACE(c.name);
    const SheetFit fit = fitPrintPages(c.rowW, c.rowH, c.row);
    EXPECT_NEAR(fit.z, c.z, 1e-9);
    // Slots and the gaps between them must fill the row exactly. The row may not be empty, as
    // size() - 1 would wrap around.
    EXPECT_NEAR(fit.slotW * static_cast<double>(c.row.size()) +
                    SLOT_GAP * static_cast<double>(c.row.size() - 1),
                c.rowW, 1e-9);
  }
}

TEST(PlaceNotes, FewNotesStayAtTheirPlacesAtFullSize) {
  const std::vector<double> ys{100, 400};
  // At 8.5 px each note is 34 px high, so the first spans 46 to 80 and the second starts at 196:
  // nothing has to move.
  const NotesPlacement p = placeNotes(ys, 0.5, 600, [](size_t, double font) { return font * 4; });
  EXPECT_EQ(p.fontPx, 8.5);
  EXPECT_DOUBLE_EQ(p.tops[0], 100 * 0.5 - 4);
  EXPECT_DOUBLE_EQ(p.tops[1], 400 * 0.5 - 4);
}

TEST(PlaceNotes, CrowdedNotesShrinkByHalfPixelsAndNeverLeaveTheColumn) {
  // With 320 px, 7.5 px would need 327 and 7 px needs 307. With 300 px, 6.5 px needs 287. Forty
  // notes do not fit even at 6 px, where shrinking stops.
  struct Case {
    size_t notes;
    double columnH;
    double font;
  };
  // Heights of 4 × font px: 10 notes need 40 × font + 27 px of gaps.
  for (const Case c : {Case{10, 320, 7.0}, Case{10, 300, 6.5}, Case{40, 300, 6.0}}) {
    SCOPED_TRACE(c.notes);
    const std::vector<double> ys(c.notes, 200);
    const NotesPlacement p =
        placeNotes(ys, 1, c.columnH, [](size_t, double font) { return font * 4; });
    EXPECT_EQ(p.fontPx, c.font);
    for (size_t i = 0; i < c.notes; ++i) {
      EXPECT_GE(p.tops[i], 0);
      EXPECT_LE(p.tops[i], c.columnH);
    }
    // At the 6 px floor the notes cannot all fit, so only larger fonts are held to not
    // overlapping.
    if (c.font > 6) {
      for (size_t i = 1; i < c.notes; ++i) {
        EXPECT_GE(p.tops[i], p.tops[i - 1] + p.fontPx * 4);
      }
    }
  }
}

} // namespace
} // namespace tessaro
