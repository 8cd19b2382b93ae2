/*
 * Checks how a comparison is turned into printed sheets, the redline notes beside them, the
 * proposed file name, and the parsing of layout names. The inputs are built by hand: small helpers
 * make sides with tokenized text, pages of a fixed size and mark boxes, so neither a real document
 * nor a printer is needed. The planning and note functions take pointers or references to these
 * objects, which is why each test keeps its sides and results in local variables for as long as
 * the plan is examined.
 */
#include "print/print_job.h"

#include "core/tokenizer.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Keeps the model pointer without owning it, so the side it comes from must outlive the returned
// value. With a count of 0 the page list stays empty.
RenderedSide pages(DocKind kind, int count, const DocumentModel *model) {
  RenderedSide side;
  side.kind = kind;
  side.model = model;
  for (int i = 0; i < count; ++i) {
    PagePlan page;
    page.size = QSizeF(794, 1123);
    // The printed number counts from 1 while the PDF page index counts from 0: the third page has
    // number 3 and pdfPage 2. Other kinds of document get -1.
    page.number = i + 1;
    page.pdfPage = kind == DocKind::Pdf ? i : -1;
    side.pages.push_back(page);
  }
  return side;
}

Side side(DocKind kind, const QString &text) {
  Side s;
  s.kind = kind;
  s.model.kind = kind;
  s.model.text = text;
  // Hunks address the text by token index, so a side without tokens could not give the text of a
  // removal.
  s.model.tk = tokenize(text);
  return s;
}

// Sides of 3 and 5 pages give max(3, 5) = 5 sheets, while the count of PDF pages is the sum, 3 + 5
// = 8.
TEST(PlanPrint, SideBySideHasOneSheetPerPageOfTheLongerSideAndEmptySlotsAfterTheShorter) {
  const Side a = side(DocKind::Pdf, "uno"), b = side(DocKind::Pdf, "due");
  const RenderedSide ra = pages(DocKind::Pdf, 3, &a.model), rb = pages(DocKind::Pdf, 5, &b.model);
  const ComparisonResult result;
  PrintSource source;
  source.sides = {&a, &b};
  source.result = &result;
  source.pages = {&ra, &rb};
  const PrintJob job = planPrint(source, PrintLayout::Both);
  ASSERT_EQ(job.sheets.size(), 5u);
  EXPECT_EQ(job.pdfPages, 8);
  for (const PrintSheet &sheet : job.sheets) {
    ASSERT_EQ(sheet.row.size(), 2u); // an empty slot keeps its place
  }
  EXPECT_EQ(job.sheets[2].row[0].caption, QStringLiteral("Originale, pag. 3 di 3"));
  // Sheet index 3 is the fourth, and the left side ends at its third page, so its slot has no
  // page.
  EXPECT_EQ(job.sheets[3].row[0].page, nullptr);
  EXPECT_EQ(job.sheets[4].row[1].caption, QStringLiteral("Nuova versione, pag. 5 di 5"));

  for (PrintLayout single : {PrintLayout::Original, PrintLayout::New}) {
    const PrintJob one = planPrint(source, single);
    // A single layout takes the page count of its own side alone, and its one slot has no caption.
    EXPECT_EQ(one.sheets.size(), single == PrintLayout::Original ? 3u : 5u);
    EXPECT_EQ(one.sheets[0].row.size(), 1u);
    EXPECT_TRUE(one.sheets[0].row[0].caption.isEmpty());
  }
}

// The original "alfa beta gamma delta", the new version "alfa BETA gamma": hunk 0 replaces
// "beta" with "BETA", hunk 1 removes "delta", hunk 2 is a move, hunk 3 only adds.
struct NotesFixture {
  Side a = side(DocKind::Pdf, "alfa beta gamma delta");
  ComparisonResult result;
  NotesFixture() {
    // After its id, each hunk has a half-open token range in the original, then one in the new
    // version. Hunk 1 covers token 3 of the original, "delta", and the empty range 3 to 3 in the
    // new version.
    result.hunks = {{0, 1, 2, 1, 2, HunkType::Mod, {}, {}, {}},
                    {1, 3, 4, 3, 3, HunkType::Del, {}, {}, {}},
                    {2, 0, 1, 0, 1, HunkType::Move, 3, 0, {}},
                    {3, 4, 4, 3, 4, HunkType::Add, {}, {}, {}}};
  }
};

MarkBox box(int h, MarkClass cls, MarkKind kind, QRectF rect) {
  MarkBox m;
  m.h = h;
  m.cls = cls;
  m.kind = kind;
  m.rect = rect;
  return m;
}

// Five boxes give two notes: hunk 1 at its caret and hunk 0 at its new text. The boxes are listed
// out of vertical order so that the sorting is tested too.
TEST(RedlineNotes, ReplacementsAtTheNewTextRemovalsAtTheirCaretOncePerJob) {
  NotesFixture f;
  PagePlan first;
  first.marks = {
      box(1, MarkClass::Old, MarkKind::Caret, QRectF(300, 50, 4, 10)),  // pure removal
      box(0, MarkClass::Old, MarkKind::Mark, QRectF(10, 500, 40, 10)),  // not the new text
      box(0, MarkClass::New, MarkKind::Mark, QRectF(200, 200, 40, 10)), // the replacement
      box(2, MarkClass::Move, MarkKind::Mark, QRectF(0, 10, 40, 10)),   // moves get no note
      box(3, MarkClass::New, MarkKind::Mark, QRectF(0, 20, 40, 10)),    // adds nothing removed
  };
  PagePlan second;
  second.marks = {box(0, MarkClass::New, MarkKind::Mark, QRectF(0, 0, 40, 10))};
  // Shared by both calls below. It carries the hunks already noted from one page to the next, so a
  // new set for each page would repeat the note of hunk 0.
  std::set<int> seen;
  const auto notes = redlineNotes(first, f.result, f.a.model, seen);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].h, 1); // sorted by y
  EXPECT_FALSE(notes[0].replaced);
  EXPECT_EQ(notes[0].text, QStringLiteral("delta"));
  // The caret starts at x 300 and is 4 wide, so its middle is 300 + 4 / 2 = 302; y is its top
  // edge. A replacement is instead placed at the top left corner of its mark.
  EXPECT_EQ(notes[0].at, QPointF(302, 50)); // the middle of the caret
  EXPECT_EQ(notes[1].h, 0);
  EXPECT_TRUE(notes[1].replaced);
  EXPECT_EQ(notes[1].text, QStringLiteral("beta"));
  EXPECT_EQ(notes[1].at, QPointF(200, 200));
  // A hunk whose boxes reach the next page has its note on the first only.
  EXPECT_TRUE(redlineNotes(second, f.result, f.a.model, seen).empty());
}

TEST(PrintTitle, ProposedFileNames) {
  struct Case {
    PrintLayout layout;
    const char *title;
  };
  const Case cases[] = {
      {PrintLayout::Both, "Tessaro - Contratto v2"},
      {PrintLayout::Redline, "Tessaro - Contratto v2 - con modifiche"},
      {PrintLayout::New, "Tessaro - Contratto v2 - nuova versione"},
      {PrintLayout::Original, "Tessaro - bozza.final - originale"},
  };
  for (const Case &c : cases) {
    // Only the last extension goes, in whatever case: "bozza.final.PDF" becomes "bozza.final". The
    // original layout takes the first file's name, the others the second's.
    EXPECT_EQ(printTitle(c.layout, QStringLiteral("bozza.final.PDF"),
                         QStringLiteral("Contratto v2.DOCX")),
              QString::fromUtf8(c.title));
  }
}

TEST(PrintLayout, MenuAndCommandLineNames) {
  EXPECT_EQ(parsePrintLayout(QStringLiteral("redline")), PrintLayout::Redline);
  EXPECT_EQ(parsePrintLayout(QStringLiteral("both")), PrintLayout::Both);
  // The digits are the side indexes, 0 for the original and 1 for the new version, accepted beside
  // the words.
  EXPECT_EQ(parsePrintLayout(QStringLiteral("0")), PrintLayout::Original);
  EXPECT_EQ(parsePrintLayout(QStringLiteral("original")), PrintLayout::Original);
  EXPECT_EQ(parsePrintLayout(QStringLiteral("1")), PrintLayout::New);
  EXPECT_EQ(parsePrintLayout(QStringLiteral("new")), PrintLayout::New);
  EXPECT_EQ(parsePrintLayout(QStringLiteral("all")), std::nullopt);
  EXPECT_GT(paperSize(true).width(), paperSize(true).height());
  EXPECT_LT(paperSize(false).width(), paperSize(false).height());
}

} // namespace
} // namespace tessaro
