#include "nav/render_controller.h"

#include "core/run.h"
#include "core/strings.h"
#include "nav/page_pane.h"
#include "nav/view_state.h"
#include "views/render_pass.h"
#include "views/zoom.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <future>

namespace tessaro {
namespace {


const QString RENDER_FAILED = QStringLiteral("Something went wrong while reading the files.");

bool sameFiles(const std::array<Side, 2> &a, const std::array<Side, 2> &b) {
  const auto path = [](const std::array<Side, 2> &s, int i) {
    return s[static_cast<size_t>(i)].file.path;
  };
  return (path(a, 0) == path(b, 0) && path(a, 1) == path(b, 1)) ||
         (path(a, 0) == path(b, 1) && path(a, 1) == path(b, 0));
}

} // namespace

RenderController::RenderController(std::array<PagePane *, 2> panes, ViewState &state,
                                   QObject *parent)
    : QObject(parent), m_panes(panes), m_state(state) {
  m_resize.setSingleShot(true);
  m_resize.setInterval(RESIZE_DELAY_MS);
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
  const int generation = ++m_generation;
  m_busy = true;
  auto layout = std::make_shared<RenderLayout>();
  layout->sides = sides;
  layout->result = result;
  if (!m_layout || !sameFiles(m_layout->sides, sides)) {
    m_state.setZoomMul(1);
  }
  QPointer<RenderController> self(this);
  QThreadPool::globalInstance()->start([self, generation, layout, keepScroll] {
    std::exception_ptr error;
    try {
      // The two sides at the same time: a long Word layout does not hold up the other side.
      auto right = std::async(std::launch::async,
                              [&] { return renderSide(layout->sides, 1, layout->result); });
      layout->R[0] = renderSide(layout->sides, 0, layout->result);
      layout->R[1] = right.get();
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, layout, keepScroll, error] {
          if (!self || generation != self->m_generation) {
            return; // a newer pass has taken over
          }
          if (error) {
            self->m_busy = false;
            self->m_layout.reset();
            for (PagePane *pane : self->m_panes) {
              pane->setSide(nullptr);
            }
            emit self->failed(failureText(error, tx(RENDER_FAILED)).text);
            return;
          }
          self->install(layout, keepScroll);
        },
        Qt::QueuedConnection);
  });
}

void RenderController::install(std::shared_ptr<RenderLayout> layout, bool keepScroll) {
  std::array<double, 2> shares{0, 0};
  for (size_t i = 0; i < 2; ++i) {
    if (keepScroll) {
      shares[i] = scrollFraction(m_panes[i]->scrollY(), m_panes[i]->extent());
    }
  }
  m_layout = layout;
  m_waitingPanes = 0;
  for (size_t i = 0; i < 2; ++i) {
    m_panes[i]->setSide(std::shared_ptr<const RenderedSide>(layout, &layout->R[i]));
    m_waitingPanes += layout->R[i].pages.empty() ? 0 : 1;
  }
  emit rendered();
  applyZoom();
  for (size_t i = 0; i < 2; ++i) {
    m_panes[i]->setScrollY(scrollOffsetAt(shares[i], m_panes[i]->extent()));
    m_panes[i]->setMiddleShare(0.5);
    m_panes[i]->settle();
  }
  emit geometryChanged();
  if (m_waitingPanes == 0) {
    paneShown();
  }
}

void RenderController::paneShown() {
  if (!m_busy || !m_layout) {
    return;
  }
  if (--m_waitingPanes <= 0) {
    m_busy = false;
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
    m_resize.start();
  }
}

} // namespace tessaro
