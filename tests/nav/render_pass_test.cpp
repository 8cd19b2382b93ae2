// The render pass driving real panes offscreen: two PDF sides drawn by the helper.
#include "nav/page_pane.h"
#include "nav/render_controller.h"
#include "nav/view_state.h"

#include "core/compare.h"
#include "core/run.h"
#include "core/tokenizer.h"
#include "pdf/pdf_client.h"
#include "readers/readers.h"
#include "support/docx_builder.h"
#include "views/page_images.h"
#include "views/render_pass.h"
#include "views/zoom.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr int WAIT_MS = 20'000;

TEST(DrawingNotes, ASideCutAtThePageLimitSaysSoInItsColour) {
  // Index 0 is the old side and index 1 the new one; neither starts out capped.
  std::array<RenderedSide, 2> drawn;
  EXPECT_TRUE(drawingNotes(drawn).empty());
  drawn[1].capped = true;
  std::vector<ChangeNote> notes = drawingNotes(drawn);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].cls, NoteClass::New);
  EXPECT_EQ(notes[0].text, QStringLiteral("Il documento supera le 2.000 pagine: tutto ciò che "
                                          "segue la pagina 2.000 è sull'ultima pagina."));
  drawn[0].capped = true;
  notes = drawingNotes(drawn);
  ASSERT_EQ(notes.size(), 2u);
  // The notes follow the order of the sides, so the old side's note now comes before the one that
  // was first.
  EXPECT_EQ(notes[0].cls, NoteClass::Old);
}

// The three A5 pages of a fixture, as a compared side.
Side pdfSide(const char *name) {
  QFile f(QStringLiteral(TESSARO_TEST_DATA "/pdf/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  Side side;
  side.kind = DocKind::Pdf;
  side.file.path = f.fileName();
  side.model = loadPdf(f.readAll());
  // The side is put together by hand, without buildModel(), so the tokens must be filled in here.
  side.model.tk = tokenize(side.model.text);
  return side;
}

const std::array<Side, 2> &fixturePair() {
  // Loaded on the first call and then shared by the tests, so the document ids stay the same.
  // Drawn images do not carry over, since each test has its own PageImages.
  static const std::array<Side, 2> sides{pdfSide("two_columns_a.pdf"),
                                         pdfSide("two_columns_b.pdf")};
  return sides;
}

class RenderPassTest : public ::testing::Test {
protected:
  RenderPassTest() {
    window.resize(1000, 400);
    for (size_t i = 0; i < 2; ++i) {
      panes[i]->setGeometry(static_cast<int>(i) * 500, 0, 500, 400);
    }
    window.show();
  }
  ~RenderPassTest() override {
    // The panes go before the members they were built with. The window would delete them only
    // after the images were gone.
    for (PagePane *pane : panes) {
      delete pane;
    }
  }

  // Returns when the pass is over, but pages may still be being drawn: use imagesSettled() before
  // counting drawings.
  void renderFixture() {
    const auto &sides = fixturePair();
    controller.render(sides, compare(sides[0].model, sides[1].model), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, WAIT_MS));
  }
  bool imagesSettled() {
    // Idle images alone prove nothing right after a scroll, because pages are asked for only after
    // a pause; the pending repaint must be over too. Only the left pane is asked, the one these
    // tests scroll.
    return QTest::qWaitFor([&] { return images.idle() && !panes[0]->repaintPending(); }, WAIT_MS);
  }

  QWidget window;
  PageImages images;
  ViewState state;
  std::array<PagePane *, 2> panes{new PagePane(images, &window), new PagePane(images, &window)};
  RenderController controller{panes, images, state};
};

TEST_F(RenderPassTest, BothSidesShownAtTheCommonFitWithTheirFirstPagesDrawn) {
  // Connected before the render starts, since the signal comes during the pass.
  QSignalSpy shown(&controller, &RenderController::firstPagesShown);
  renderFixture();
  EXPECT_EQ(shown.count(), 1);
  // The zoom that makes a page fill the pane's inner width less the spare. Both panes are equally
  // wide, so one value serves both.
  const double fit = (panes[0]->innerWidth() - FIT_SPARE) / panes[0]->side()->pageW;
  EXPECT_NEAR(state.zoom(), fit, 1e-9);
  for (PagePane *pane : panes) {
    ASSERT_EQ(pane->side()->pages.size(), 3u);
    EXPECT_EQ(pane->column().zoom, state.zoom());
    EXPECT_TRUE(pane->firstPagesShown());
    EXPECT_NE(images.image(pane->side()->model->pdf->doc, 0), nullptr);
  }
  // Page 3 lies more than a visible height below the view: not drawn yet.
  EXPECT_EQ(images.image(panes[0]->side()->model->pdf->doc, 2), nullptr);
}

TEST_F(RenderPassTest, ScrollingDrawsOnlyAfterThePauseAndNeverTwiceAtOneResolution) {
  renderFixture();
  ASSERT_TRUE(imagesSettled());
  // The count covers both panes, which share one PageImages, so only differences from this value
  // mean something.
  const int before = images.drawings();
  PagePane &pane = *panes[0];
  pane.setScrollY(pane.maxScrollY());
  EXPECT_EQ(images.drawings(), before); // nothing asked for while scrolling
  ASSERT_TRUE(imagesSettled());
  EXPECT_EQ(images.drawings(), before + 1); // page 3 once it stops
  // Going up and down again with a stop at each end gives the pane two chances to ask for pages.
  // Without the waits the pause would not come and the unchanged count would prove nothing.
  pane.setScrollY(0);
  ASSERT_TRUE(imagesSettled());
  pane.setScrollY(pane.maxScrollY());
  ASSERT_TRUE(imagesSettled());
  EXPECT_EQ(images.drawings(), before + 1); // all still in the budget: nothing drawn again
}

TEST_F(RenderPassTest, ALongScrollAsksForThePagesBeforeItStops) {
  renderFixture();
  ASSERT_TRUE(imagesSettled());
  const int before = images.drawings();
  PagePane &pane = *panes[0];
  // Small steps without a pause, as a long wheel scroll gives them.
  const bool asked = QTest::qWaitFor(
      [&] {
        // qWaitFor() handles events between calls, so timers can run while the pane moves on by 2
        // px at a time.
        pane.setScrollY(pane.scrollY() + 2);
        return images.drawings() > before || pane.scrollY() >= pane.maxScrollY();
      },
      20'000);
  EXPECT_TRUE(asked);
  // The wait also ends at the bottom, so being short of it shows that the pages were asked for on
  // the way.
  EXPECT_LT(pane.scrollY(), pane.maxScrollY()) << "asked for only once the scroll ended";
}

TEST_F(RenderPassTest, ZoomStepsKeepThePositionAndRedrawAtTheNewResolution) {
  renderFixture();
  ASSERT_TRUE(imagesSettled());
  PagePane &pane = *panes[0];
  pane.setScrollY(pane.maxScrollY() / 2);
  // Kept as a share of the scroll range, because the pixel position changes with the zoom.
  const double share = scrollFraction(pane.scrollY(), pane.extent());
  const double fitZoom = state.zoom();
  controller.zoomBy(+1);
  controller.zoomBy(+1); // while the first step's pages are still being drawn
  EXPECT_EQ(state.zoomMul(), 1.3);
  // The factor multiplies the fit zoom: two steps up from 1 make it 1.3.
  EXPECT_NEAR(state.zoom(), fitZoom * 1.3, 1e-9);
  EXPECT_NEAR(scrollFraction(pane.scrollY(), pane.extent()), share, 0.001);
  // Wider than the pane now: the middle of the pages stays in the middle of the view.
  EXPECT_GT(pane.column().size.width(), pane.innerWidth());
  EXPECT_NEAR(pane.middleShare(), 0.5, 0.01);
  ASSERT_TRUE(imagesSettled());
  const QImage *image = images.image(pane.side()->model->pdf->doc, 1);
  ASSERT_NE(image, nullptr);
  // The image must have one pixel for each device pixel of the page, rounded up. One kept from the
  // fit zoom would be 1.3 times too narrow.
  EXPECT_NEAR(image->width(),
              std::ceil(pane.side()->pageW * state.zoom() * pane.devicePixelRatioF()), 1);
  controller.fitToWidth();
  EXPECT_NEAR(state.zoom(), fitZoom, 1e-9);
}

TEST_F(RenderPassTest, ResizingFitsAgainOnlyOnceItPauses) {
  renderFixture();
  const double before = state.zoom();
  for (PagePane *pane : panes) {
    pane->resize(300, 400);
  }
  controller.windowResized();
  // No events have been handled since the resize, so a fit done at once would show here.
  EXPECT_EQ(state.zoom(), before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.zoom() != before; }, 1000));
  // The new fit comes from the 300 px panes, by the same formula as the first one.
  EXPECT_NEAR(state.zoom(), (panes[0]->innerWidth() - FIT_SPARE) / panes[0]->side()->pageW, 1e-9);
}

TEST_F(RenderPassTest, AnotherComparisonReturnsToFitARerunKeepsTheFactor) {
  renderFixture();
  controller.zoomBy(-1);
  renderFixture(); // the same files again, as after a change of revision mode
  // One step down from fit gives 0.85, and it survives because the files are the same.
  EXPECT_EQ(state.zoomMul(), 0.85);
  // Another file on the left: fit-to-width again, and the images of the file it replaced go.
  std::array<Side, 2> other{fixturePair()[1], fixturePair()[1]};
  // The left side now has the right side's model under a new path, so the first document is no
  // longer shown anywhere.
  other[0].file.path = QStringLiteral("elsewhere.pdf");
  const quint64 gone = fixturePair()[0].model.pdf->doc;
  // Makes the last check meaningful: the image has to exist before its removal can be seen.
  ASSERT_NE(images.image(gone, 0), nullptr);
  controller.render(other, compare(other[0].model, other[1].model), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, WAIT_MS));
  EXPECT_EQ(state.zoomMul(), 1);
  EXPECT_EQ(images.image(gone, 0), nullptr);
}

// A Word side of `paragraphs` paragraphs of `text`.
Side wordSide(const QString &text, int paragraphs = 1) {
  const QString body =
      QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(text).repeated(paragraphs);
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.docx"));
  // close() comes before size() and the reading, so the bytes are on disk by then. The file lasts
  // until this function returns.
  EXPECT_TRUE(file.open());
  file.write(test::minimalDocx(body));
  file.close();
  FileRef ref{QStringLiteral("a.docx"), file.size(), {}, 0, file.fileName()};
  Side side = readSide(ref, standardReaders());
  buildModel(side, standardReaders());
  return side;
}

// Pixels dark enough to be text on the paper.
int inkPixels(const QImage &image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // qGray() runs from 0 for black to 255 for white, so paper and the pale edges of letters
      // stay out of the count.
      ink += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    }
  }
  return ink;
}

TEST_F(RenderPassTest, WordSidesStayPaintableAfterThePass) {
  const std::array<Side, 2> sides{wordSide(QStringLiteral("one two three")),
                                  wordSide(QStringLiteral("one six three"))};
  controller.render(sides, compare(sides[0].model, sides[1].model), false);
  // Delivered, so the pass's work has returned: what is painted now uses only the panes' copies.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, WAIT_MS));
  for (PagePane *pane : panes) {
    ASSERT_EQ(pane->side()->kind, DocKind::Docx);
    // The new zoom forces the page to be composed again, so the text cannot come from something
    // painted during the pass.
    pane->setZoom(2, 400); // composed again, text and all
    EXPECT_GT(inkPixels(pane->viewport()->grab().toImage()), 50) << "the text is painted";
  }
}

TEST_F(RenderPassTest, ALongWordSideShowsItsFirstPagesBeforeTheRestIsLaidOut) {
  const QString text = QStringLiteral("parole di prova che riempiono una riga intera ").repeated(4);
  // Long enough that the full layout cannot finish before the preview is on screen.
  const std::array<Side, 2> sides{wordSide(text, 3000), wordSide(QStringLiteral("parole"))};
  std::vector<size_t> pagesWhenShown;
  // The lambda runs inside the signal, so it records how many pages the left pane has at that very
  // moment.
  QObject::connect(&controller, &RenderController::firstPagesShown,
                   [&] { pagesWhenShown.push_back(panes[0]->side()->pages.size()); });
  controller.render(sides, compare(sides[0].model, sides[1].model), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, WAIT_MS));
  // One signal for the whole pass: installing the full layout after the preview must not send it
  // again.
  ASSERT_EQ(pagesWhenShown.size(), 1u);
  EXPECT_LE(pagesWhenShown[0], 4u);
  EXPECT_GT(panes[0]->side()->pages.size(), 10u);
  // Replacing the preview with the full layout leaves the view at the top.
  EXPECT_EQ(panes[0]->scrollY(), 0);
}

TEST_F(RenderPassTest, ANewerPassCancelsTheOlderWhoseLayoutNeverReachesThePanes) {
  const QString text = QStringLiteral("parole di prova che riempiono una riga intera ").repeated(4);
  const std::array<Side, 2> slow{wordSide(text, 3000), wordSide(QStringLiteral("parole"))};
  const std::array<Side, 2> quick{wordSide(QStringLiteral("uno due")),
                                  wordSide(QStringLiteral("uno tre"))};
  std::vector<size_t> installed;
  // Records each layout that reaches the left pane, by its page count.
  QObject::connect(&controller, &RenderController::rendered,
                   [&] { installed.push_back(panes[0]->side()->pages.size()); });
  controller.render(slow, compare(slow[0].model, slow[1].model), true);
  // Called with no event handling in between, while the older pass still has 3000 paragraphs to
  // lay out.
  controller.render(quick, compare(quick[0].model, quick[1].model), true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, WAIT_MS));
  // One entry of one page: the long side would have added a larger number.
  EXPECT_EQ(installed, (std::vector<size_t>{1})) << "only the newer pass is shown";
  EXPECT_EQ(panes[0]->side()->pages.size(), 1u);
}

} // namespace
} // namespace tessaro
