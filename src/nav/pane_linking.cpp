/*
 * Ties two page panes to one Linker and keeps the ribbons and rulers between and on them in step.
 * A finished render or a change of geometry queues measureNow(), which gives the linker both
 * panes' placements and a way to find the height of a token. showCurrent() and bands() check that
 * a measurement exists before they use the current change. Mouse events reach the linker through
 * eventFilter() in content coordinates, and its answers return to the panes as marks.
 */
#include "nav/pane_linking.h"

#include "nav/page_pager.h"
#include "nav/page_pane.h"
#include "nav/render_controller.h"
#include "nav/view_state.h"
#include "views/render_docx.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(logLinking, "tessaro.nav.linking", QtWarningMsg)

// Where one pane's pages stand now, in its content pixels.
PanePlacement placementOf(const PagePane &pane) {
  PanePlacement placement;
  placement.side = pane.side();
  const PageColumn &column = pane.column();
  placement.zoom = column.zoom;
  placement.pageTop.reserve(column.pages.size());
  placement.pageLeft.reserve(column.pages.size());
  for (const QRectF &page : column.pages) {
    placement.pageTop.push_back(page.top());
    placement.pageLeft.push_back(page.left());
  }
  // The furthest scroll position plus one viewport is the full height: 3000 and 800 give 3800.
  placement.height = pane.maxScrollY() + pane.viewport()->height();
  return placement;
}

} // namespace

PaneLinking::PaneLinking(ViewState &state, std::array<PagePane *, 2> panes,
                         RenderController &renderer, QWidget *gutter, QObject *parent)
    : QObject(parent), m_state(state), m_panes(panes), m_renderer(renderer),
      m_ribbons(new RibbonView([this](double height) { return bands(height); })),
      m_rulers{new RulerView(panes[0]), new RulerView(panes[1])} {
  auto *fill = new QVBoxLayout(gutter);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(m_ribbons);
  m_linker = std::make_unique<Linker>(state, std::array<QAbstractScrollArea *, 2>{panes[0], panes[1]},
                                      m_ribbons, m_rulers);
  for (int i = 0; i < 2; ++i) {
    PagePane *pane = panes[static_cast<size_t>(i)];
    // Two filters are needed: the pane reports its resizing, the viewport receives the mouse.
    pane->installEventFilter(this);
    pane->viewport()->installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would go
    // unnoticed.
    pane->viewport()->setMouseTracking(true);
    placeRuler(i);
  }
  connect(&renderer, &RenderController::rendered, this, [this] {
    // The old pages are gone: nothing is linked until the new ones are measured.
    m_linker->clear();
    m_layout = m_renderer.layout();
    measureSoon();
  });
  connect(&renderer, &RenderController::geometryChanged, this, &PaneLinking::measureSoon);
  connect(&state, &ViewState::currentChanged, this, &PaneLinking::showCurrent);
  connect(m_linker.get(), &Linker::pulsed, this, [this](int h, int partner) {
    for (PagePane *pane : m_panes) {
      pane->pulse(h, partner);
    }
  });
  connect(&state, &ViewState::hoveredChanged, this, [this](int h) {
    // Both halves of a move light together.
    const int partner = m_linker->partnerOf(h);
    for (PagePane *pane : m_panes) {
      // Starts from the pane's present marks, so that the fields not set here keep their values.
      MarkState marks = pane->markState();
      marks.lit = h;
      marks.hovered = h;
      marks.partner = partner;
      pane->setMarkState(marks);
    }
  });
}

PaneLinking::~PaneLinking() {
  // The surfaces ask this object for what to draw: they go with it.
  delete m_ribbons;
  for (RulerView *ruler : m_rulers) {
    delete ruler;
  }
}

void PaneLinking::step(int d) { m_linker->step(d); }

void PaneLinking::showCurrent() {
  // Without a measurement -1 stands for no change, which clears the panes' mark.
  const int h = m_linker->measured() ? m_linker->currentHunk() : -1;
  for (PagePane *pane : m_panes) {
    pane->setCurrentChange(h, m_linker->partnerOf(h));
  }
  m_ribbons->update();
}

void PaneLinking::stepPage(int side, int d) {
  const PagePane *pane = m_panes[static_cast<size_t>(side)];
  std::vector<double> tops;
  for (const QRectF &page : pane->column().pages) {
    tops.push_back(page.top());
  }
  const double target =
      pageStepTarget(tops, currentPage(tops, pane->scrollY(), pane->viewport()->height()), d);
  // A negative target means there is no page to go to. Returning here keeps the linker from being
  // told of a move that does not happen.
  if (target < 0) {
    return;
  }
  m_linker->userMoved(side);
  m_linker->glide(side, target); // always animated
}

bool PaneLinking::busy() const {
  // A queued measurement counts too, because new pages are not linked until it has run.
  return m_measureQueued || m_linker->gliding() || m_linker->trackPending();
}

void PaneLinking::measureSoon() {
  // A pass applies its layout, its zoom and its scroll in one go: measure once, after all three.
  if (!m_measureQueued) {
    m_measureQueued = true;
    QTimer::singleShot(0, this, &PaneLinking::measureNow);
  }
}

void PaneLinking::measureNow() {
  // Cleared first, so that a geometry change signalled during the measuring queues another pass.
  m_measureQueued = false;
  m_layout = m_renderer.layout();
  if (!m_layout || m_panes[0]->side() == nullptr || m_panes[1]->side() == nullptr) {
    m_linker->clear();
    return;
  }
  for (int i = 0; i < 2; ++i) {
    placeRuler(i);
  }
  const std::array<PanePlacement, 2> placements{placementOf(*m_panes[0]), placementOf(*m_panes[1])};
  // Refers to the local placements, so it may be called only while measure() runs. A token index
  // outside the side's list gives no height.
  const TokenTop tokenTop = [&placements](int side, int token) -> std::optional<double> {
    const PanePlacement &pane = placements[static_cast<size_t>(side)];
    const TokenList &tokens = pane.side->model->tk;
    if (token < 0 || static_cast<size_t>(token) >= tokens.s.size()) {
      return std::nullopt;
    }
    return charTop(pane, tokens.s[static_cast<size_t>(token)],
                   [&pane](int offset) { return wordCharBox(*pane.side, offset); });
  };
  QElapsedTimer clock;
  clock.start();
  m_linker->measure(m_layout->result, placements, tokenTop);
  // Has to follow measure(), since it shows no current change before that.
  showCurrent();
  qCDebug(logLinking) << "measured" << m_layout->result.hunks.size() << "changes on"
                      << placements[0].pageTop.size() << "and" << placements[1].pageTop.size()
                      << "pages in" << clock.elapsed() << "ms";
}

std::vector<Band> PaneLinking::bands(double height) const {
  if (!m_linker->measured() || !m_layout) {
    return {};
  }
  std::array<double, 2> off{};
  for (size_t i = 0; i < 2; ++i) {
    const QWidget *view = m_panes[i]->viewport();
    // The offset turns a content height into one on the ribbons. With the viewport at 100 and the
    // ribbons at 60 in the window, and 500 scrolled, it is -460, so content height 600 is drawn at
    // 140.
    off[i] = view->mapTo(view->window(), QPoint(0, 0)).y() -
             m_ribbons->mapTo(m_ribbons->window(), QPoint(0, 0)).y() - m_panes[i]->scrollY();
  }
  return ribbonBands(m_layout->result.hunks, m_linker->geometry(), off, height, m_state.hovered(),
                     m_linker->currentHunk());
}

void PaneLinking::placeRuler(int side) {
  const PagePane *pane = m_panes[static_cast<size_t>(side)];
  const QRect view = pane->viewport()->geometry();
  RulerView *ruler = m_rulers[static_cast<size_t>(side)];
  // QRect::right() is the last column inside, hence the + 1: for a view from 0 to 799 the ruler
  // ends flush at 800.
  ruler->setGeometry(view.right() + 1 - RULER_WIDTH, view.top(), RULER_WIDTH, view.height());
  // The ruler and the viewport are siblings that overlap, so the ruler has to be on top to be
  // seen.
  ruler->raise();
}

QPointF PaneLinking::contentPoint(int side, const QPoint &viewportPos) const {
  const PagePane *pane = m_panes[static_cast<size_t>(side)];
  // Scrolled by 500, a point 40 below the viewport's top is at 540 in the content.
  return QPointF(viewportPos) +
         QPointF(pane->horizontalScrollBar()->value(), pane->verticalScrollBar()->value());
}

void PaneLinking::pointerMoved(int side, const QPoint &viewportPos, const QPoint &global) {
  const int h = m_linker->changeAt(side, contentPoint(side, viewportPos));
  m_linker->hover(h);
  // Emitted for -1 as well, so that a listener learns when the pointer is over no change.
  emit pointerOverChange(h, global);
  m_panes[static_cast<size_t>(side)]->viewport()->setCursor(h >= 0 ? Qt::PointingHandCursor
                                                                   : Qt::ArrowCursor);
}

bool PaneLinking::eventFilter(QObject *watched, QEvent *event) {
  for (int i = 0; i < 2; ++i) {
    PagePane *pane = m_panes[static_cast<size_t>(i)];
    if (watched == pane && event->type() == QEvent::Resize) {
      placeRuler(i);
    }
    if (watched != pane->viewport()) {
      continue;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
      const auto *move = static_cast<QMouseEvent *>(event);
      pointerMoved(i, move->position().toPoint(), move->globalPosition().toPoint());
      break;
    }
    case QEvent::Leave:
      // No more moves arrive once the pointer has left, so the highlight has to be cleared here.
      m_linker->hover(-1);
      emit pointerOverChange(-1, {});
      break;
    case QEvent::MouseButtonPress: {
      const auto *press = static_cast<QMouseEvent *>(event);
      if (press->button() == Qt::LeftButton) {
        m_linker->markClicked(i, contentPoint(i, press->position().toPoint()));
      }
      break;
    }
    default:
      break;
    }
  }
  // Events are only observed: returning false lets the pane handle them as usual.
  return false;
}

} // namespace tessaro
