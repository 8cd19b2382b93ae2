#include "nav/render_controller.h"

#include "core/run.h"
#include "core/strings.h"
#include "nav/page_pane.h"
#include "nav/view_state.h"
#include "pdf/pdf_model.h"
#include "views/page_images.h"
#include "views/render_pass.h"
#include "views/zoom.h"

#include <QCoreApplication>
#include <QPointer>

#include <set>

namespace tessaro {
namespace {

// Enough Word pages to fill a pane at the smallest zoom, shown before the rest is laid out.
constexpr int PREVIEW_PAGES = 4;

const QString RENDER_FAILED = QStringLiteral("Something went wrong while reading the files.");

bool isPdf(const Side &side) { return side.kind == DocKind::Pdf; }

// Swapped sides count as the same pair, so exchanging the two files keeps the user's zoom factor.
bool sameFiles(const std::array<Side, 2> &a, const std::array<Side, 2> &b) {
  const auto path = [](const std::array<Side, 2> &s, int i) {
    return s[static_cast<size_t>(i)].file.path;
  };
  return (path(a, 0) == path(b, 0) && path(a, 1) == path(b, 1)) ||
         (path(a, 0) == path(b, 1) && path(a, 1) == path(b, 0));
}

} // namespace

RenderController::RenderController(std::array<PagePane *, 2> panes, PageImages &images,
                                   ViewState &state, QObject *parent)
    : QObject(parent), m_panes(panes), m_images(images), m_state(state) {
  m_resize.setSingleShot(true);
  m_resize.setInterval(RESIZE_DELAY_MS);
  // The layout is tested again here because a pass may have failed, and dropped it, during the
  // delay.
  connect(&m_resize, &QTimer::timeout, this, [this] {
    if (m_layout && m_panes[0]->isVisible()) {
      keepPosition([this] { applyZoom(); });
    }
  });
  for (PagePane *pane : m_panes) {
    connect(pane, &PagePane::firstPagesPainted, this, &RenderController::paneShown);
  }
}

void RenderController::render(const std::array<Side, 2> &sides, const ComparisonResult &result,
                              bool keepScroll) {
  // The older pass is cancelled: it ends at its next side, and nothing waits for it.
  const int generation = m_tasks.advance();
  m_complete = false;
  m_waitingPanes = 0;
  auto layout = std::make_shared<RenderLayout>();
  layout->sides = sides;
  layout->result = result;
  if (!m_layout || !sameFiles(m_layout->sides, sides)) {
    m_state.setZoomMul(1);
  }
  // A long Word side is shown first as its first pages, while the rest is laid out; a rerun
  // that keeps the reading position waits for the whole.
  std::shared_ptr<RenderLayout> quick;
  if (!keepScroll && (!isPdf(sides[0]) || !isPdf(sides[1]))) {
    quick = std::make_shared<RenderLayout>(*layout);
  }
  QPointer<RenderController> self(this);
  // The first pages go to the panes while the pass goes on, unless a newer pass has taken over.
  const auto preview = [self, generation](std::shared_ptr<RenderLayout> first) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, first] {
          if (self && generation == self->m_tasks.generation()) {
            self->install(first, Keep::Top, false);
          }
        },
        Qt::QueuedConnection);
  };
  const Keep keep = quick ? Keep::Offset : keepScroll ? Keep::Share : Keep::Top;
  TaskOptions options;
  options.context = this;
  m_tasks.submit(
      generation,
      [layout, quick, preview](const CancelToken &cancel) {
        if (quick) {
          for (int i = 0; i < 2; ++i) {
            cancel.check();
            quick->R[static_cast<size_t>(i)] =
                renderSide(quick->sides, i, quick->result, PREVIEW_PAGES);
          }
          preview(quick);
        }
        for (int i = 0; i < 2; ++i) {
          cancel.check();
          layout->R[static_cast<size_t>(i)] = renderSide(layout->sides, i, layout->result);
        }
        for (ChangeNote &note : drawingNotes(layout->R)) {
          layout->result.notes.push_back(std::move(note));
        }
        return layout;
      },
      [this, keep](std::shared_ptr<RenderLayout> full) { install(std::move(full), keep, true); },
      [this](std::exception_ptr error) { fail(error); }, std::move(options));
}

void RenderController::fail(std::exception_ptr error) {
  m_complete = true;
  m_waitingPanes = 0;
  // Without a layout applyZoom() and windowResized() do nothing, and the next pass starts again at
  // zoom factor 1.
  m_layout.reset();
  for (PagePane *pane : m_panes) {
    pane->setSide(nullptr);
  }
  emit failed(failureText(error, tx(RENDER_FAILED)).text);
}

void RenderController::install(std::shared_ptr<RenderLayout> layout, Keep keep, bool full) {
  // The first layout of a pass is waited for until its first pages are on screen; the full
  // layout that follows a preview shows the same first pages where the preview left them.
  const bool first = keep != Keep::Offset;
  // Positions are read before setSide() replaces the content and written back after applyZoom(),
  // when the extents are those of the new pages at their final zoom.
  std::array<double, 2> at{0, 0};
  for (size_t i = 0; i < 2; ++i) {
    if (keep == Keep::Share) {
      at[i] = scrollFraction(m_panes[i]->scrollY(), m_panes[i]->extent());
    } else if (keep == Keep::Offset) {
      at[i] = m_panes[i]->scrollY();
    }
  }
  m_complete = full;
  m_layout = layout;
  // Images of documents no longer shown go; those of the same documents stay valid.
  std::set<quint64> docs;
  for (const Side &side : layout->sides) {
    if (side.model.pdf) {
      docs.insert(side.model.pdf->doc);
    }
  }
  m_images.keepOnly(docs);
  // With Offset the count stands: panes that have not yet painted the preview are still waited
  // for.
  if (first) {
    m_waitingPanes = 0;
  }
  for (size_t i = 0; i < 2; ++i) {
    // This pointer aims at one side but shares ownership of the whole layout, so the models the
    // pages need live as long as a pane holds its side.
    m_panes[i]->setSide(std::shared_ptr<const RenderedSide>(layout, &layout->R[i]));
    if (first) {
      // A side without pages has nothing to paint and is not waited for; with two such sides
      // firstPagesShown goes out at the end of this method.
      m_waitingPanes += layout->R[i].pages.empty() ? 0 : 1;
    }
  }
  emit rendered();
  applyZoom();
  for (size_t i = 0; i < 2; ++i) {
    m_panes[i]->setScrollY(keep == Keep::Share ? scrollOffsetAt(at[i], m_panes[i]->extent())
                                               : static_cast<int>(at[i]));
    if (first) {
      m_panes[i]->setMiddleShare(0.5);
    }
    m_panes[i]->settle();
  }
  emit geometryChanged();
  if (first && m_waitingPanes == 0) {
    emit firstPagesShown();
  }
}

void RenderController::paneShown() {
  // Reports that come when nothing is awaited are ignored, so the signal goes out once, as the
  // count reaches 0.
  if (m_waitingPanes > 0 && --m_waitingPanes == 0) {
    emit firstPagesShown();
  }
}

void RenderController::applyZoom() {
  if (!m_layout) {
    return;
  }
  const double fit = fitZoom({double(m_panes[0]->innerWidth()), double(m_panes[1]->innerWidth())},
                             {m_layout->R[0].pageW, m_layout->R[1].pageW});
  const double zoom = zoomFor(fit, m_state.zoomMul());
  const double windowHeight = m_panes[0]->window()->height();
  for (PagePane *pane : m_panes) {
    pane->setZoom(zoom, windowHeight);
  }
  m_state.setZoom(zoom);
  emit geometryChanged();
  for (PagePane *pane : m_panes) {
    pane->settle();
  }
}

void RenderController::keepPosition(const std::function<void()> &f) {
  // `f` may change the extents, so the shares are taken before it and turned back into offsets
  // with the extents found after it.
  std::array<double, 2> shares{}, middles{};
  for (size_t i = 0; i < 2; ++i) {
    shares[i] = scrollFraction(m_panes[i]->scrollY(), m_panes[i]->extent());
    middles[i] = m_panes[i]->middleShare();
  }
  f();
  for (size_t i = 0; i < 2; ++i) {
    m_panes[i]->setScrollY(scrollOffsetAt(shares[i], m_panes[i]->extent()));
    m_panes[i]->setMiddleShare(middles[i]);
    m_panes[i]->settle();
  }
  emit geometryChanged();
}

void RenderController::zoomBy(int d) {
  m_state.setZoomMul(zoomStep(m_state.zoomMul(), d));
  keepPosition([this] { applyZoom(); });
}

void RenderController::fitToWidth() { zoomTo(1); }

void RenderController::zoomTo(double zoomMul) {
  m_state.setZoomMul(zoomMul);
  keepPosition([this] { applyZoom(); });
}

void RenderController::windowResized() {
  if (m_layout) {
    // Starting a running timer restarts it: resizes at 0, 50 and 100 ms lead to a single fit at
    // about 220 ms.
    m_resize.start();
  }
}

} // namespace tessaro
