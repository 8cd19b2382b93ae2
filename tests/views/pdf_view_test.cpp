#include "views/pdf_view.h"

#include "core/compare.h"
#include "core/tokenizer.h"
#include "pdf/pdf_model.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A line of text in a PDF: every character 6 points wide in a 10-point font.
struct Line {
  int page;
  double x, top;
  QString text;
};

constexpr double CHAR_W = 6, FH = 10, RUN_H = 12;

// A PDF model of `lines` on `pages` pages of 300 × 400 points; lines are joined in the text by a
// separator without position.
DocumentModel pdfModel(const std::vector<Line> &lines, int pages = 1) {
  auto pdf = std::make_shared<PdfContent>();
  pdf->pages.assign(static_cast<size_t>(pages), PdfPage{300, 400});
  DocumentModel m;
  m.kind = DocKind::Pdf;
  for (const Line &line : lines) {
    if (!m.text.isEmpty()) {
      m.text += QLatin1Char('\n');
      pdf->cItem.push_back(-1);
      pdf->cIdx.push_back(-1);
    }
    // A tab is a wide gap: the text model cuts a run there, and the tab has no position.
    double x = line.x;
    const QStringList parts = line.text.split(QLatin1Char('\t'));
    for (qsizetype p = 0; p < parts.size(); ++p) {
      if (p > 0) {
        x += 30;
        pdf->cItem.push_back(-1);
        pdf->cIdx.push_back(-1);
      }
      TextRun run;
      run.page = line.page;
      run.x = x;
      run.fh = FH;
      run.top = line.top;
      run.h = RUN_H;
      run.base = line.top + 9;
      for (qsizetype i = 0; i < parts[p].size(); ++i) {
        pdf->cItem.push_back(static_cast<int32_t>(pdf->items.size()));
        pdf->cIdx.push_back(static_cast<int32_t>(i));
        run.xs.push_back(static_cast<float>(x));
        x += CHAR_W;
      }
      run.xs.push_back(static_cast<float>(x));
      run.w = x - run.x;
      pdf->items.push_back(run);
    }
    m.text += line.text;
  }
  m.tk = tokenize(m.text);
  m.pdf = pdf;
  return m;
}

std::vector<MarkBox> marksOf(const RenderedSide &side, MarkKind kind) {
  std::vector<MarkBox> out;
  for (const PagePlan &page : side.pages) {
    for (const MarkBox &m : page.marks) {
      if (m.kind == kind) {
        out.push_back(m);
      }
    }
  }
  return out;
}

TEST(PdfRects, OneRectangleALineSplitAtWideGapsAndStepsBack) {
  const DocumentModel m = pdfModel({{0, 10, 20, "alpha beta"},
                                    {0, 10, 40, "gamma\tdelta"},
                                    {0, 100, 40, "epsilon"},
                                    {0, 10, 41, "zeta"}});
  const int line2 = 11, line3 = 23, line4 = 31;
  struct Case {
    int s, e;
    std::vector<std::pair<double, double>> spans; // x0, x1 of each rectangle
  };
  const Case cases[] = {
      {0, 5, {{10, 40}}},                         // one word
      {6, line2 + 5, {{46, 70}, {10, 40}}},       // across two lines
      {line2, line2 + 11, {{10, 40}, {70, 100}}}, // a tab wider than 1.6 font heights
      {line3, line4 + 4, {{100, 142}, {10, 34}}}, // back to the left on the same line
      {5, 6, {{40, 46}}},                         // a space has its own box
      {10, 11, {}},                               // a separator has none
  };
  for (const Case &c : cases) {
    const std::vector<PdfRect> rects = pdfRects(m, c.s, c.e);
    ASSERT_EQ(rects.size(), c.spans.size()) << c.s << ".." << c.e;
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_DOUBLE_EQ(rects[i].x0, c.spans[i].first) << c.s << ".." << c.e;
      EXPECT_DOUBLE_EQ(rects[i].x1, c.spans[i].second) << c.s << ".." << c.e;
    }
  }
  const std::vector<PdfRect> two = pdfRects(m, 6, line2 + 5);
  EXPECT_EQ(two[0].top, 20);
  EXPECT_EQ(two[1].top, 40);
  EXPECT_EQ(two[0].s, 6);
  EXPECT_EQ(two[0].e, 10);
  EXPECT_EQ(two[1].s, line2);
  EXPECT_EQ(two[1].e, line2 + 5);
  EXPECT_TRUE(pdfRects(m, 40, 80).empty()); // past the end of the text
}

TEST(PdfCaret, AfterTheNearestPlacedCharacterElseAtTheFirstRun) {
  const DocumentModel m = pdfModel({{0, 10, 20, "alpha"}, {1, 50, 60, "beta"}}, 2);
  struct Case {
    int pos;
    int page;
    double x, top;
  };
  const Case cases[] = {
      {0, 0, 10, 20},  // before any character: the left edge of the first run
      {3, 0, 28, 20},  // after "alp"
      {6, 0, 40, 20},  // after the separator: still after "alpha"
      {99, 1, 74, 60}, // past the end: after the last character
  };
  for (const Case &c : cases) {
    const auto caret = pdfCaret(m, c.pos);
    ASSERT_TRUE(caret) << c.pos;
    EXPECT_EQ(caret->page, c.page) << c.pos;
    EXPECT_DOUBLE_EQ(caret->x, c.x) << c.pos;
    EXPECT_DOUBLE_EQ(caret->top, c.top) << c.pos;
  }
  EXPECT_FALSE(pdfCaret(pdfModel({}), 0));
}

TEST(PdfCharBox, PixelsOfOneCharacterAndNoneForASeparator) {
  const DocumentModel m = pdfModel({{0, 10, 20, "ab"}, {1, 10, 30, "c"}}, 2);
  const auto b = pdfCharBox(m, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->page, 0);
  EXPECT_EQ(b->rect, QRectF(16 * PX, 20 * PX, CHAR_W * PX, RUN_H * PX));
  EXPECT_EQ(pdfCharBox(m, 3)->page, 1);
  EXPECT_FALSE(pdfCharBox(m, 2));
  EXPECT_FALSE(pdfCharBox(m, 4));
  EXPECT_FALSE(pdfCharBox(m, -1));
}

TEST(RenderPdf, PagesOfTheirSizeWithTextMarksAndCarets) {
  DocumentModel a = pdfModel({{0, 10, 20, "one two three"}, {1, 10, 20, "four five"}}, 2);
  DocumentModel b = pdfModel({{0, 10, 20, "one six three"}, {1, 10, 20, "four"}}, 2);
  auto pages = std::make_shared<PdfContent>(*b.pdf);
  pages->pages[1] = PdfPage{400, 300}; // a landscape second page
  b.pdf = pages;
  const ComparisonResult r = compare(a, b);
  const RenderedSide left = renderPdf(r, a, b, 0);
  const RenderedSide right = renderPdf(r, a, b, 1);

  ASSERT_EQ(right.pages.size(), 2u);
  EXPECT_EQ(right.pages[1].size, QSizeF(400 * PX, 300 * PX));
  EXPECT_EQ(right.pages[1].number, 2);
  EXPECT_EQ(right.pages[1].pdfPage, 1);
  EXPECT_DOUBLE_EQ(right.pageW, 400 * PX);

  // "two" became "six": a mark with a point of margin on each side, on both sides.
  const std::vector<MarkBox> old = marksOf(left, MarkKind::Mark);
  ASSERT_EQ(old.size(), 2u); // "two" and the removed "five"
  EXPECT_EQ(old[0].cls, MarkClass::Old);
  EXPECT_EQ(old[0].rect, QRectF(33 * PX, 19 * PX, 20 * PX, 14 * PX));
  EXPECT_EQ(a.text.mid(old[0].s, old[0].e - old[0].s), "two");
  const std::vector<MarkBox> added = marksOf(right, MarkKind::Mark);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].cls, MarkClass::New);
  EXPECT_EQ(right.hunkPage.at(added[0].h), 1);

  // The removed "five" leaves a caret on the right after "four", on page 2.
  const std::vector<MarkBox> carets = marksOf(right, MarkKind::Caret);
  ASSERT_EQ(carets.size(), 1u);
  EXPECT_EQ(carets[0].rect, QRectF((34 - 4) * PX, 20 * PX, 8 * PX, RUN_H * PX));
  EXPECT_EQ(right.hunkPage.at(carets[0].h), 2);
  EXPECT_EQ(left.hunkPage.at(carets[0].h), 2);
  EXPECT_EQ(right.model, &b);
}

// A visual hunk of side `side` over `r` on page `page` of its document.
Hunk visualHunk(int id, int side, int page, Rect r) {
  Hunk h;
  h.id = id;
  h.type = side == 1 ? HunkType::Add : HunkType::Del;
  VisualChange v;
  v.side = side;
  v.page = page;
  v.r = r;
  h.vis = v;
  return h;
}

TEST(RenderPdf, VisualElementsOnTheirSideAndGhostsOnTheOther) {
  // Two PDFs without text: a signature added on page 3 of the new version.
  const DocumentModel a = pdfModel({}, 2);
  const DocumentModel b = pdfModel({}, 3);
  ComparisonResult r;
  r.hunks.push_back(visualHunk(0, 1, 2, {100, 200, 180, 240}));
  const RenderedSide left = renderPdf(r, a, b, 0);
  const RenderedSide right = renderPdf(r, a, b, 1);
  const QRectF outline(97 * PX, 197 * PX, 86 * PX, 46 * PX);

  ASSERT_EQ(right.pages[2].marks.size(), 1u);
  const MarkBox &box = right.pages[2].marks[0];
  EXPECT_EQ(box.kind, MarkKind::Box);
  EXPECT_EQ(box.cls, MarkClass::New);
  EXPECT_EQ(box.rect, outline);
  EXPECT_EQ(box.label, "Aggiunta");
  EXPECT_EQ(right.hunkPage.at(0), 3);

  // The original has two pages: the ghost stands on its last one.
  ASSERT_EQ(left.pages[1].marks.size(), 1u);
  const MarkBox &ghost = left.pages[1].marks[0];
  EXPECT_EQ(ghost.kind, MarkKind::Ghost);
  EXPECT_EQ(ghost.cls, MarkClass::New);
  EXPECT_EQ(ghost.rect, outline);
  EXPECT_EQ(left.hunkPage.at(0), 2);
  EXPECT_TRUE(marksOf(left, MarkKind::Caret).empty()); // no text, so no carets either

  // Against a Word side the other side's element draws nothing here.
  DocumentModel word;
  word.kind = DocKind::Docx;
  r.hunks[0] = visualHunk(0, 0, 0, {10, 10, 20, 20});
  EXPECT_TRUE(renderPdf(r, word, b, 1).hunkPage.empty());
  EXPECT_EQ(renderPdf(r, a, word, 0).pages[0].marks.at(0).label, "Tolta");
}

} // namespace
} // namespace tessaro
