/*
 * Ties the two panes, the ribbons and the rulers together: it scrolls one pane after the other,
 * jumps to changes and keeps the current change up to date. Every scroll arrives in scrolled,
 * which moves the other pane only when the scrolled one is the driver, and then drawSoon refreshes
 * the views and queues the tracking. User input makes a pane the driver and turns tracking on; a
 * jump or a click on a mark turns tracking off. measure must have supplied a result before jumps
 * and scroll linking do anything, and clear ends that state.
 */
#include "nav/linker.h"

#include "views/change_list.h"
#include "nav/current_change.h"
#include "nav/toolbar.h"
#include "nav/view_state.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace tessaro {
namespace {

constexpr int NAV_LOCK_MS = 900;
constexpr int GLIDE_MS = 320;
constexpr double POINTER_SLOP = 7;

} // namespace

Linker::Linker(ViewState &state, std::array<QAbstractScrollArea *, 2> panes, RibbonView *ribbons,
               std::array<RulerView *, 2> rulers, QObject *parent)
    : QObject(parent), m_state(state), m_panes(panes), m_ribbons(ribbons),
      m_rulers{rulers[0], rulers[1]} {
  for (int i = 0; i < 2; ++i) {
    QAbstractScrollArea *pane = m_panes[static_cast<size_t>(i)];
    // Input may reach either the viewport or the scroll area itself, so both are watched.
    pane->viewport()->installEventFilter(this);
    pane->installEventFilter(this);
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, i] { scrolled(i); });
    // The scroll bar's own drags, clicks and steps are the user's as well.
    connect(pane->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this, i] { userMoved(i); });
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(GLIDE_MS);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // Setting the value emits valueChanged but not actionTriggered, so a glide runs through
    // scrolled without counting as the user's own movement.
    connect(anim, &QVariantAnimation::valueChanged, this, [pane](const QVariant &v) {
      pane->verticalScrollBar()->setValue(qRound(v.toDouble()));
    });
    m_glides[static_cast<size_t>(i)] = anim;
    if (RulerView *ruler = m_rulers[static_cast<size_t>(i)]) {
      connect(ruler, &RulerView::tickHovered, this, &Linker::hover);
      connect(ruler, &RulerView::tickClicked, this, [this](int h) {
        // Rulers and ribbons report hunk ids, while goTo takes a position in the view. A hunk
        // hidden by the filter has no position, and the click does nothing.
        if (const auto n = viewPosition(m_view, m_result ? m_result->hunks : std::vector<Hunk>{}, h)) {
          goTo(*n);
        }
      });
    }
  }
  if (m_ribbons) {
    connect(m_ribbons, &RibbonView::bandHovered, this, &Linker::hover);
    connect(m_ribbons, &RibbonView::bandClicked, this, [this](int h) {
      if (const auto n = viewPosition(m_view, m_result ? m_result->hunks : std::vector<Hunk>{}, h)) {
        goTo(*n);
      }
    });
  }
  connect(&m_state, &ViewState::filterChanged, this, &Linker::filterChanged);
  connect(&m_state, &ViewState::hoveredChanged, this, [this](int h) {
    // The partner is lit too, so both halves of a move stand out together.
    const int partner = partnerOf(h);
    for (auto &ruler : m_rulers) {
      if (ruler) {
        ruler->setLit(h, partner);
      }
    }
    if (m_ribbons) {
      m_ribbons->setHovering(h >= 0);
    }
    drawSoon();
  });
}

void Linker::measure(const ComparisonResult &result, const std::array<PanePlacement, 2> &panes,
                     const TokenTop &tokenTop) {
  // True when no result was held, as after clear. Measuring again, for instance at another zoom,
  // then keeps the current change.
  const bool newLayout = m_result == nullptr;
  // Only the address is kept, so the result must outlive its use here, until clear or the next
  // measure.
  m_result = &result;
  m_placements = panes;
  // The qualified name is needed because the member function hides the free one.
  m_geometry = tessaro::measure(result, panes, tokenTop);
  rebuildView();
  // Scrolling caused by a new layout must not pick another current change; tracking waits for the
  // user's next move.
  m_following = false;
  if (newLayout) {
    placeFirstCurrent();
  }
  updateRulers();
  drawSoon();
}

void Linker::clear() {
  m_result = nullptr;
  m_geometry = {};
  m_view.clear();
  for (auto &ruler : m_rulers) {
    if (ruler) {
      ruler->setTicks({});
    }
  }
  drawSoon();
}

void Linker::placeFirstCurrent() {
  // A comparison opens at its first change; one drawn again where the user was reading (another
  // revision view) at the change nearest the reading line.
  const bool atTop = m_panes[0]->verticalScrollBar()->value() == 0 &&
                     m_panes[1]->verticalScrollBar()->value() == 0;
  if (m_view.empty()) {
    m_state.setCurrent(-1);
  } else if (atTop) {
    m_state.setCurrent(0);
  } else {
    // When no listed change has a box on the left, the first one is taken.
    m_state.setCurrent(nearestChange(m_view, m_geometry.boxes[0], readingLine(0)).value_or(0));
  }
}

void Linker::filterChanged() {
  if (m_result == nullptr) {
    rebuildView();
    return;
  }
  // The old view is copied because the current change is a position in it, and its id must be
  // found before the position is set anew.
  const std::vector<int> before = m_view;
  m_view = listedHunks(m_result->hunks, m_state.filter());
  m_state.setCurrent(currentAfterFilter(before, m_state.current(), m_view, m_geometry.boxes[0],
                                        readingLine(0)));
}

// Runs for input on a pane and for actions on its scroll bar. From here on this pane steers the
// other while sync is on, and the current change follows the reading line.
void Linker::userMoved(int side) {
  m_driver = side;
  m_following = true;
  m_jumped = false; // the user took over from the jump's glide
}

void Linker::rebuildView() {
  m_view = m_result ? listedHunks(m_result->hunks, m_state.filter()) : std::vector<int>{};
  // A shorter list pulls the position back to its end: position 7 in a list of 5 becomes 4, and an
  // empty list gives -1.
  if (m_state.current() >= static_cast<int>(m_view.size())) {
    m_state.setCurrent(m_view.empty() ? -1 : static_cast<int>(m_view.size()) - 1);
  }
}

double Linker::visible(int side) const {
  return m_panes[static_cast<size_t>(side)]->viewport()->height();
}

double Linker::readingLine(int side) const {
  return m_panes[static_cast<size_t>(side)]->verticalScrollBar()->value() +
         READING_LINE * visible(side);
}

// The pointer leads into the held result, so it is good only as long as that result is.
const Hunk *Linker::hunk(int id) const {
  if (m_result == nullptr) {
    return nullptr;
  }
  const auto &hunks = m_result->hunks;
  const auto it = std::find_if(hunks.begin(), hunks.end(), [id](const Hunk &h) { return h.id == id; });
  return it == hunks.end() ? nullptr : &*it;
}

int Linker::partnerOf(int h) const {
  const Hunk *found = h >= 0 ? hunk(h) : nullptr;
  return found && found->partner ? *found->partner : -1;
}

int Linker::currentHunk() const {
  const int n = m_state.current();
  return n >= 0 && static_cast<size_t>(n) < m_view.size() ? m_view[static_cast<size_t>(n)] : -1;
}

void Linker::updateRulers() {
  for (int i = 0; i < 2; ++i) {
    RulerView *ruler = m_rulers[static_cast<size_t>(i)];
    if (ruler == nullptr) {
      continue;
    }
    const double total = m_placements[static_cast<size_t>(i)].height;
    ruler->setTicks(m_result ? rulerTicks(m_result->hunks, m_geometry.boxes[static_cast<size_t>(i)],
                                          i, total, ruler->height())
                             : std::vector<Tick>{});
  }
  updateViewports();
}

void Linker::updateViewports() {
  for (int i = 0; i < 2; ++i) {
    RulerView *ruler = m_rulers[static_cast<size_t>(i)];
    if (ruler == nullptr) {
      continue;
    }
    const QScrollBar *bar = m_panes[static_cast<size_t>(i)]->verticalScrollBar();
    // The bar's maximum is the furthest scroll position, so the whole content is that plus one
    // visible height: 1400 + 600 = 2000.
    const double total = bar->maximum() + visible(i);
    const auto [top, height] = viewportOnRuler(bar->value(), ruler->height(), total);
    ruler->setViewport(top, height);
  }
}

void Linker::scrolled(int side) {
  if (m_result == nullptr) {
    return;
  }
  // Moving the other pane triggers this method again for that side. The driver check ends it
  // there; otherwise the panes would keep correcting each other.
  if (m_state.sync() && m_driver == side) {
    const int other = 1 - side;
    // Reading lines are matched, not tops. With both panes 600 high and the driver at 1000, its
    // reading line is 1210; if that maps to 1300, the other pane scrolls to 1300 - 210 = 1090.
    const double target = mapY(m_geometry.anchors, readingLine(side), side) -
                          READING_LINE * visible(other);
    m_panes[static_cast<size_t>(other)]->verticalScrollBar()->setValue(qRound(target));
  }
  drawSoon();
}

void Linker::drawSoon() {
  if (m_ribbons) {
    m_ribbons->update();
  }
  updateViewports();
  // Many scroll steps within one pass of the event loop share a single tracking run and one
  // readingMoved signal.
  if (!m_trackQueued) {
    m_trackQueued = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before track, so that whatever it sets off can queue a new run.
      m_trackQueued = false;
      track();
      emit readingMoved();
    });
  }
}

void Linker::track() {
  if (m_result == nullptr || !m_following || (m_jumped && m_sinceJump.elapsed() < NAV_LOCK_MS)) {
    return;
  }
  if (const auto n = trackCurrent(m_view, m_geometry.boxes[0], readingLine(0), visible(0),
                                  m_state.current())) {
    m_state.setCurrent(*n);
  }
}

void Linker::glide(int side, double target) {
  QAbstractScrollArea *pane = m_panes[static_cast<size_t>(side)];
  QVariantAnimation *anim = m_glides[static_cast<size_t>(side)];
  // A running glide is stopped first, so the new one starts from where the pane stands now.
  anim->stop();
  const QScrollBar *bar = pane->verticalScrollBar();
  anim->setStartValue(static_cast<double>(bar->value()));
  // Both ends are doubles, so the steps between are fractional and get rounded only at the scroll
  // bar. The clamp handles changes near the ends: a target of -90 becomes 0.
  anim->setEndValue(std::clamp(target, 0.0, static_cast<double>(bar->maximum())));
  anim->start();
}

bool Linker::gliding() const {
  return std::any_of(m_glides.begin(), m_glides.end(), [](const QVariantAnimation *anim) {
    return anim->state() == QAbstractAnimation::Running;
  });
}

void Linker::goTo(int n) {
  if (m_result == nullptr || m_view.empty()) {
    return;
  }
  // Positions past either end wrap around, so stepping on from the last change reaches the first.
  // The empty view was ruled out above because wrapIndex divides by the count.
  n = wrapIndex(n, static_cast<int>(m_view.size()));
  m_state.setCurrent(n);
  const Hunk *h = hunk(m_view[static_cast<size_t>(n)]);
  if (h == nullptr) {
    return;
  }
  m_jumped = true;
  m_sinceJump.start();
  // The chosen change stays current while the panes glide, even when another lies nearer the
  // reading line.
  m_following = false;
  const GoToPlan plan = goToPlan(*h, m_geometry, {visible(0), visible(1)}, m_state.sync());
  // With -1 neither pane steers, so two glides can run to their own targets. With 0 the left pane
  // glides and scrolled brings the right one along.
  m_driver = plan.both ? -1 : 0;
  if (plan.left) {
    glide(0, *plan.left);
  }
  if (plan.both && plan.right) {
    glide(1, *plan.right);
  }
  emit pulsed(h->id, h->partner ? *h->partner : -1);
}

void Linker::step(int d) {
  goTo(stepChange(m_state.current(), static_cast<int>(m_view.size()), d));
}

// Returns the id of the live mark at `pos`, given in content coordinates like the page tops, or
// -1.
int Linker::changeAt(int side, const QPointF &pos) const {
  const PanePlacement &pane = m_placements[static_cast<size_t>(side)];
  if (m_result == nullptr || pane.side == nullptr) {
    return -1;
  }
  const auto under = [&](const QPointF &p) {
    const auto &pages = pane.side->pages;
    const size_t count = std::min({pages.size(), pane.pageTop.size(), pane.pageLeft.size()});
    for (size_t i = 0; i < count; ++i) {
      // This undoes the placement to reach the page's own unzoomed units: y = 1100 on a page at
      // 1000 with a zoom of 2 gives 50.
      const QPointF local((p.x() - pane.pageLeft[i]) / pane.zoom, (p.y() - pane.pageTop[i]) / pane.zoom);
      for (const MarkBox &m : pages[i].marks) {
        if (m.live && m.rect.adjusted(-1, -1, 1, 1).contains(local)) {
          return m.h;
        }
      }
    }
    return -1;
  };
  // The exact point is tried first, then 7 px above and 7 px below, so a direct hit wins over a
  // near one.
  for (const double dy : {0.0, -POINTER_SLOP, POINTER_SLOP}) {
    if (const int h = under(pos + QPointF(0, dy)); h >= 0) {
      return h;
    }
  }
  return -1;
}

void Linker::markClicked(int side, const QPointF &pos) {
  const int h = changeAt(side, pos);
  if (h < 0 || m_result == nullptr) {
    return;
  }
  if (const auto n = viewPosition(m_view, m_result->hunks, h)) {
    // A click selects the change without scrolling, and tracking is turned off so that the
    // selection holds until the user scrolls.
    m_state.setCurrent(*n);
    m_following = false;
  }
}

void Linker::hover(int h) { m_state.setHovered(h); }

bool Linker::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::Wheel:
  case QEvent::MouseButtonPress:
  case QEvent::TouchBegin:
  case QEvent::KeyPress:
    for (int i = 0; i < 2; ++i) {
      QAbstractScrollArea *pane = m_panes[static_cast<size_t>(i)];
      if (watched == pane || watched == pane->viewport()) {
        userMoved(i);
        // Left running, the glide's next step would overwrite the user's own scrolling.
        m_glides[static_cast<size_t>(i)]->stop();
      }
    }
    break;
  default:
    break;
  }
  // The events are only observed; returning false lets the pane handle them as usual.
  return false;
}

} // namespace tessaro
