/*
 * Lays a side's pages out as one column and keeps three coordinate systems apart: page units,
 * content pixels (page units times zoom plus the page's corner) and view pixels (content minus the
 * scroll offsets). A new side, zoom or width rebuilds the column, drops the composed tiles and
 * then resets the scroll ranges. Painting takes pages from tiles or draws them directly, then lays
 * the outlines and the selection on top. Scrolling restarts a short timer whose end requests PDF
 * images and starts idle composing; an arriving image repaints its page and wakes the composing
 * again.
 */
#include "nav/page_pane.h"

#include "pdf/pdf_model.h"
#include "ui/theme.h"
#include "views/page_images.h"
#include "views/pdf_view.h"
#include "views/render_docx.h"
#include "views/zoom.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace tessaro {
namespace {

// Visible pages are drawn before the ones above and below the view.
constexpr int PRIORITY_VISIBLE = 1;
constexpr int PRIORITY_NEAR = 0;
constexpr int PULSE_MS = 1100;
// How many view pixels the ring travels beyond CURRENT_GAP: it starts 2 px from the mark and ends
// 16 px from it, fully faded.
constexpr double PULSE_RING = 14;
constexpr double CURRENT_GAP = 2; // between a mark and the outline of the current change

// A missing partner is -1, so the h >= 0 test keeps a mark whose own id is -1 from matching an
// empty slot.
bool ofPair(int h, const std::array<int, 2> &pair) {
  return h >= 0 && (h == pair[0] || h == pair[1]);
}

} // namespace

PagePane::PagePane(PageImages &images, QWidget *parent)
    : QAbstractScrollArea(parent), m_images(images), m_style(PageStyle::screen(false)),
      m_pulse(new QVariantAnimation(this)) {
  setFrameShape(QFrame::NoFrame);
  setObjectName(QStringLiteral("scroller"));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAutoFillBackground(false);
  // Every paint covers what it is asked to, so a scroll moves the pixels on screen and only the
  // strip that comes into view is painted.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  m_pulse->setDuration(PULSE_MS);
  m_pulse->setStartValue(0.0);
  m_pulse->setEndValue(1.0);
  m_pulse->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] {
    viewport()->update(marksRegion(m_pulsed[0], m_pulsed[1], PULSE_RING + 2));
  });
  // The ids are reset after the region is worked out, since marksRegion needs them to find where
  // the last ring was drawn.
  connect(m_pulse, &QVariantAnimation::finished, this, [this] {
    viewport()->update(marksRegion(m_pulsed[0], m_pulsed[1], PULSE_RING + 2));
    m_pulsed = {-1, -1};
  });
  // Elapsed time means something only on a started timer, and the first scroll may read
  // m_sinceRequest before paintPdfPages has ever run.
  m_sinceRequest.start();
  m_scrolling.start();
  // Being single-shot and restarted by every scroll step, it fires once, PDF_REPAINT_DELAY_MS
  // after the last step.
  m_repaint.setSingleShot(true);
  m_repaint.setInterval(PDF_REPAINT_DELAY_MS);
  connect(&m_repaint, &QTimer::timeout, this, &PagePane::settle);
  // One page at a time, so that input is handled between them.
  m_prefetch.setInterval(0);
  connect(&m_prefetch, &QTimer::timeout, this, &PagePane::composeNextTile);
  // The callback hears of other documents too and drops those that are not this pane's. A page
  // that failed is recorded first and then handled as arrived, so the repaint it causes can
  // already count it as complete.
  m_listener = m_images.listen([this](quint64 arrivedDoc, int page, bool drawn) {
    if (arrivedDoc != doc()) {
      return;
    }
    if (!drawn) {
      m_failed.insert(page);
    }
    pageArrived(page);
  });
}

// Everything kept from the former side goes: failed pages, character boxes, selection and tiles
// are keyed by page index or text offset and would be read as the new side's. Clearing
// m_firstShown lets firstPagesPainted be emitted once more.
void PagePane::setSide(std::shared_ptr<const RenderedSide> side) {
  m_side = std::move(side);
  m_pdf = m_side && m_side->model ? m_side->model->pdf : nullptr;
  m_firstShown = false;
  m_failed.clear();
  m_chars.clear();
  m_anchor = m_focus = -1;
  m_selecting = false;
  m_tiles.clear();
  m_column =
      m_side ? layoutColumn(*m_side, m_column.zoom, innerWidth(), m_windowHeight) : PageColumn{};
  updateRanges();
  viewport()->update();
}

void PagePane::setZoom(double zoom, double windowHeight) {
  m_windowHeight = windowHeight;
  m_column = m_side ? layoutColumn(*m_side, zoom, innerWidth(), windowHeight) : PageColumn{};
  // Written even when there is no side, because a side set later is laid out at m_column.zoom.
  m_column.zoom = zoom;
  m_tiles.clear();
  updateRanges();
  viewport()->update();
}

int PagePane::innerWidth() const { return viewport()->width(); }

void PagePane::setPageStyle(const PageStyle &style) {
  m_style = style;
  m_tiles.clear();
  viewport()->update();
}

// Marks are composed into the tiles, so a new mark state must drop them. The outline of the
// current change is painted over the tiles instead, which is why setCurrentChange leaves them
// alone.
void PagePane::setMarkState(const MarkState &state) {
  m_marks = state;
  m_tiles.clear();
  viewport()->update();
}

void PagePane::setCurrentChange(int h, int partner) {
  if (m_current == std::array<int, 2>{h, partner}) {
    return;
  }
  // The outline lies 2 px outside the mark and its 1.5 px pen reaches 0.75 px further, so a margin
  // of 4 covers it. The old marks' region is taken before m_current changes, or the old outline
  // would stay on screen.
  const double margin = CURRENT_GAP + 2;
  QRegion dirty = marksRegion(m_current[0], m_current[1], margin);
  m_current = {h, partner};
  viewport()->update(dirty + marksRegion(h, partner, margin));
}

void PagePane::pulse(int h, int partner) {
  m_pulse->stop();
  m_pulsed = {h, partner};
  m_pulse->start();
}

bool PagePane::pulsing() const { return m_pulse->state() == QAbstractAnimation::Running; }

// Walks the marks of all pages, not just those in view, and returns view pixels. With zoom 1.5, a
// mark at x 10 on a page whose left edge is at 20 starts at 20 + 15 = 35, less the horizontal
// scroll offset and the margin. A negative h gives an empty region whatever the partner is.
QRegion PagePane::marksRegion(int h, int partner, double margin) const {
  QRegion region;
  if (!m_side || h < 0) {
    return region;
  }
  const QPointF origin = viewRect().topLeft();
  const double z = m_column.zoom;
  const size_t count = std::min(m_side->pages.size(), m_column.pages.size());
  for (size_t i = 0; i < count; ++i) {
    for (const MarkBox &m : m_side->pages[i].marks) {
      if (m.live && ofPair(m.h, {h, partner})) {
        const QRectF r(m_column.pages[i].topLeft() + m.rect.topLeft() * z - origin, m.rect.size() * z);
        region += r.adjusted(-margin, -margin, margin, margin).toAlignedRect();
      }
    }
  }
  return region;
}

// Expects a painter in view pixels and shifts it to content pixels, so ring widths and gaps stay
// the same at any zoom. `first` and `last` bound a half-open range of pages.
void PagePane::paintEmphasis(QPainter &p, const QRectF &exposed, int first, int last) {
  const bool pulse = pulsing() && m_pulsed[0] >= 0;
  if (m_current[0] < 0 && !pulse) {
    return;
  }
  const QColor focus = tok(Token::Focus);
  const double z = m_column.zoom;
  const double t = pulse ? m_pulse->currentValue().toDouble() : 1;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.translate(-viewRect().topLeft());
  for (int i = first; i < last; ++i) {
    const QRectF &page = m_column.pages[static_cast<size_t>(i)];
    for (const MarkBox &m : m_side->pages[static_cast<size_t>(i)].marks) {
      if (!m.live) {
        continue;
      }
      const QRectF r(page.topLeft() + m.rect.topLeft() * z, m.rect.size() * z);
      // Tested with the largest ring, so a mark just outside the exposed part still draws the
      // piece of its ring that reaches in.
      if (!r.adjusted(-PULSE_RING - 2, -PULSE_RING - 2, PULSE_RING + 2, PULSE_RING + 2)
               .intersects(exposed)) {
        continue;
      }
      if (ofPair(m.h, m_current)) {
        QColor c = focus;
        c.setAlphaF(0.85F);
        p.setPen(QPen(c, 1.5));
        const QRectF ring = r.adjusted(-CURRENT_GAP, -CURRENT_GAP, CURRENT_GAP, CURRENT_GAP);
        p.drawRoundedRect(ring, 4, 4);
      }
      if (pulse && ofPair(m.h, m_pulsed)) {
        // Halfway through the eased run, t = 0.5 gives a ring 2 + 7 = 9 px out, at opacity 0.3 and
        // with a corner radius of 8.5.
        const double grow = CURRENT_GAP + PULSE_RING * t;
        QColor c = focus;
        c.setAlphaF(static_cast<float>(0.6 * (1 - t)));
        p.setPen(QPen(c, 3));
        p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), 4 + grow / 2, 4 + grow / 2);
      }
    }
  }
  p.restore();
}

int PagePane::scrollY() const { return verticalScrollBar()->value(); }

void PagePane::setScrollY(int y) { verticalScrollBar()->setValue(y); }

int PagePane::maxScrollY() const { return verticalScrollBar()->maximum(); }

// Half the view's width is added here and taken off again in setMiddleShare, so a share saved
// before a zoom brings the same middle back; the scroll bar clamps what falls outside its range.
double PagePane::middleShare() const {
  return scrollFraction(horizontalScrollBar()->value() + viewport()->width() / 2.0,
                        m_column.size.width());
}

void PagePane::setMiddleShare(double share) {
  horizontalScrollBar()->setValue(scrollOffsetAt(share, m_column.size.width()) -
                                  viewport()->width() / 2);
}

quint64 PagePane::doc() const { return m_pdf ? m_pdf->doc : 0; }

QRectF PagePane::viewRect() const {
  return QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                viewport()->height());
}

// Must follow any change of the column or the viewport. Rounding the content up keeps its last
// fraction of a pixel reachable: 1000.2 px in a 600 px view gives a maximum of 401. Narrowing a
// range also clamps the present offset.
void PagePane::updateRanges() {
  const QSize view = viewport()->size();
  const QSize content(static_cast<int>(std::ceil(m_column.size.width())),
                      static_cast<int>(std::ceil(m_column.size.height())));
  verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
}

// For a 600 px view scrolled to 1000 this takes the pages meeting 400 to 2200. The result is
// half-open: `second` is one past the last page.
std::pair<int, int> PagePane::band() const {
  const QRectF view = viewRect();
  return pagesMeeting(m_column, view.top() - view.height(), view.bottom() + view.height());
}

// Takes the index of a page box and looks the image up by that box's document page. Null means a
// side without a PDF or an image not there yet, and callers have to cope with both.
const QImage *PagePane::pdfImage(int index) const {
  return m_pdf ? m_images.image(doc(), m_side->pages[static_cast<size_t>(index)].pdfPage) : nullptr;
}

void PagePane::paintPdfPages() {
  if (!m_pdf || !m_side) {
    return;
  }
  const QRectF view = viewRect();
  // Device pixels per page unit: zoom 1.5 on a screen of density 2 asks for drawings at 3.
  const double res = m_column.zoom * devicePixelRatioF();
  const auto [first, last] = band();
  const auto [seenFirst, seenLast] = pagesMeeting(m_column, view.top(), view.bottom());
  // Restarted at each request, so that a long scroll counts its next interval from here.
  m_sinceRequest.start();
  // PDF page views hold one page box per document page, in order.
  m_images.setBand(doc(), first, last);
  for (int i = first; i < last; ++i) {
    const bool seen = i >= seenFirst && i < seenLast;
    m_images.want(m_pdf, m_side->pages[static_cast<size_t>(i)].pdfPage, res,
                  seen ? PRIORITY_VISIBLE : PRIORITY_NEAR);
  }
}

void PagePane::settle() {
  paintPdfPages();
  m_prefetch.start();
}

bool PagePane::tiled(int index) const {
  return PageTiles::fits(m_column.pages[static_cast<size_t>(index)], m_column.zoom,
                         devicePixelRatioF());
}

const PageTiles::Tile &PagePane::tileOf(int index, const QRectF &exposed) {
  return m_tiles.tile(index, m_side->pages[static_cast<size_t>(index)],
                      m_column.pages[static_cast<size_t>(index)], m_column.zoom,
                      devicePixelRatioF(), pdfImage(index), m_style, m_marks, exposed);
}

// Each tick looks through the band from its start and composes a single strip, so one page may
// take several ticks. A pass that finds nothing to do stops the timer; settle and pageArrived
// start it again.
void PagePane::composeNextTile() {
  if (!m_side) {
    m_prefetch.stop();
    return;
  }
  const auto [first, last] = band();
  m_tiles.keep(first, last);
  for (int i = first; i < last; ++i) {
    // A PDF page waits for its image: a tile of plain paper would be made again at once.
    const QImage *image = pdfImage(i);
    if ((!m_pdf || image) && tiled(i) &&
        !m_tiles.holds(i, m_column.zoom, devicePixelRatioF(), image)) {
      m_tiles.composeStrip(i, m_side->pages[static_cast<size_t>(i)],
                           m_column.pages[static_cast<size_t>(i)], m_column.zoom,
                           devicePixelRatioF(), image, m_style, m_marks);
      return;
    }
  }
  m_prefetch.stop();
}

// The listener holds a pointer to this pane, and the image cache is not owned here and may outlive
// it.
PagePane::~PagePane() { m_images.unlisten(m_listener); }

// The document page serves directly as index into the column, which holds because a PDF side has
// one box per page in order. The repaint is widened by the tile margin, scaled with the zoom.
// Composing starts again because composeNextTile passes over a PDF page that has no image.
void PagePane::pageArrived(int page) {
  if (!m_side || page < 0 || static_cast<size_t>(page) >= m_column.pages.size()) {
    return;
  }
  const double margin = TILE_MARGIN * m_column.zoom;
  const QRectF r = m_column.pages[static_cast<size_t>(page)].translated(-viewRect().topLeft());
  viewport()->update(r.adjusted(-margin, -margin, margin, margin).toAlignedRect());
  m_prefetch.start();
}

void PagePane::paintEvent(QPaintEvent *event) {
  if (devicePixelRatioF() != m_dpr) {
    // Moved to a screen of another density: the pages are drawn again for it at once.
    const bool known = m_dpr != 0;
    m_dpr = devicePixelRatioF();
    // The first paint merely records the density. Later changes queue settle, so that requesting
    // images and starting timers happens outside the paint event.
    if (known) {
      QMetaObject::invokeMethod(this, &PagePane::settle, Qt::QueuedConnection);
    }
  }
  QPainter p(viewport());
  // With WA_OpaquePaintEvent nothing clears the background beforehand, so this fill is what erases
  // old pixels between and beside the pages.
  p.fillRect(event->rect(), tok(Token::Canvas));
  if (!m_side || m_column.pages.empty()) {
    return;
  }
  const QRectF view = viewRect();
  const QRectF exposed = QRectF(event->rect()).translated(view.topLeft());
  // A tile reaches past its page by this margin, so a page lying just outside the exposed part may
  // still have pixels in it.
  const double margin = TILE_MARGIN * m_column.zoom;
  const auto [first, last] =
      pagesMeeting(m_column, exposed.top() - margin, exposed.bottom() + margin);
  for (int i = first; i < last; ++i) {
    if (tiled(i)) {
      // Only the strips in view are composed now; the rest wait for the idle time.
      const PageTiles::Tile &tile = tileOf(i, exposed);
      p.drawImage(QPointF(tile.at) - view.topLeft(), tile.image);
      continue;
    }
    const QRectF &r = m_column.pages[static_cast<size_t>(i)];
    const double z = m_column.zoom;
    p.save();
    p.translate(r.topLeft() - view.topLeft());
    p.scale(z, z);
    // The exposed part is handed over in page units: exposed from 900 on a page starting at 600,
    // at zoom 1.5, is 200 units down the page.
    paintPage(p, m_side->pages[static_cast<size_t>(i)], m_style, m_marks,
              QRectF((exposed.topLeft() - r.topLeft()) / z, exposed.size() / z), pdfImage(i));
    p.restore();
  }
  paintEmphasis(p, exposed, first, last);
  paintSelection(p, first, last);
  // The flag is set before the signal is queued, so further paints do not emit it again until
  // setSide clears it.
  if (!m_firstShown && pagesInViewComplete(exposed.contains(view))) {
    m_firstShown = true;
    QMetaObject::invokeMethod(this, &PagePane::firstPagesPainted, Qt::QueuedConnection);
  }
}

// A side without a PDF counts as complete only when a single paint event covered the whole view,
// since partial paints are not added up. With no page in view the answer is false.
bool PagePane::pagesInViewComplete(bool wholeViewPainted) const {
  const QRectF view = viewRect();
  const auto [first, last] = pagesMeeting(m_column, view.top(), view.bottom());
  if (first >= last) {
    return false;
  }
  if (!m_pdf) {
    return wholeViewPainted;
  }
  // Each image repaints its page as it arrives, so pages holding one are on screen with it; a
  // page the helper failed to draw is on screen as plain paper.
  for (int i = first; i < last; ++i) {
    const int page = m_side->pages[static_cast<size_t>(i)].pdfPage;
    if (!m_images.image(doc(), page) && m_failed.count(page) == 0) {
      return false;
    }
  }
  return true;
}

void PagePane::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_side) {
    m_column = layoutColumn(*m_side, m_column.zoom, innerWidth(), m_windowHeight);
    m_tiles.clear(); // the pages may have moved sideways
  }
  updateRanges();
}

// Boxes are kept in page units, so zooming and resizing leave them valid; callers multiply or
// divide by the zoom. A returned reference survives the adding of other pages, as map nodes do not
// move, but not setSide.
const std::vector<PlacedChar> &PagePane::charsOf(int index) {
  auto found = m_chars.find(index);
  if (found == m_chars.end()) {
    const RenderedSide &side = *m_side;
    const CharBoxAt boxAt = [&side](int offset) -> std::optional<CharBox> {
      return side.kind == DocKind::Pdf ? pdfCharBox(*side.model, offset)
                                               : wordCharBox(side, offset);
    };
    // Without a model the length is 0, so charsOnPage never calls boxAt and the missing model is
    // not dereferenced.
    const int length = side.model ? static_cast<int>(side.model->text.size()) : 0;
    found = m_chars.emplace(index, charsOnPage(length, index, boxAt)).first;
  }
  return found->second;
}

std::optional<int> PagePane::caretAtView(QPoint viewPos) {
  if (!m_side || m_column.pages.empty()) {
    return std::nullopt;
  }
  const QPointF at = QPointF(viewPos) + viewRect().topLeft();
  // The page under the point, else the nearest one above or below it.
  size_t page = 0;
  // Negative until the first page has been measured. Only the vertical distance counts: between
  // pages ending at 800 and starting at 820, a point at 812 is 12 from the first and 8 from the
  // second, so the second is taken. A tie keeps the earlier page.
  double nearest = -1;
  for (size_t i = 0; i < m_column.pages.size(); ++i) {
    const QRectF &r = m_column.pages[i];
    const double d = at.y() < r.top() ? r.top() - at.y() : at.y() > r.bottom() ? at.y() - r.bottom() : 0;
    if (nearest < 0 || d < nearest) {
      nearest = d;
      page = i;
    }
  }
  const QRectF &r = m_column.pages[page];
  return caretAt(charsOf(static_cast<int>(page)), (at - r.topLeft()) / m_column.zoom);
}

QString PagePane::selectedText() const {
  if (!m_side || !m_side->model || m_anchor == m_focus) {
    return {};
  }
  const auto [from, to] = selectionRange(m_anchor, m_focus);
  return m_side->model->text.mid(from, to - from);
}

// Offsets run from 0 to the text length, one past the last character, so an empty text leaves both
// ends equal and nothing selected.
void PagePane::selectAll() {
  if (m_side && m_side->model) {
    m_anchor = 0;
    m_focus = static_cast<int>(m_side->model->text.size());
    viewport()->update();
  }
}

void PagePane::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    m_pressAt = event->position().toPoint();
    const bool hadSelection = m_anchor != m_focus;
    const int caret = caretAtView(m_pressAt).value_or(-1);
    // Both ends start equal, so a plain click clears the selection. Where no caret is found both
    // become -1 and m_selecting stays false, which keeps a later drag from pairing a real focus
    // with a missing anchor.
    m_anchor = m_focus = caret;
    m_selecting = caret >= 0;
    if (hadSelection) {
      viewport()->update();
    }
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void PagePane::mouseMoveEvent(QMouseEvent *event) {
  // The distance is measured from the press each time, so a click with a slightly unsteady hand
  // selects nothing, and the focus stays put while the pointer is near the press point.
  if (m_selecting && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - m_pressAt).manhattanLength() >=
          QApplication::startDragDistance()) {
    if (const auto caret = caretAtView(event->position().toPoint()); caret && *caret != m_focus) {
      m_focus = *caret;
      viewport()->update();
    }
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void PagePane::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && m_selecting) {
    m_selecting = false;
    // As in any viewer on X11: a selection is there to paste with the middle button.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && m_anchor != m_focus) {
      clipboard->setText(selectedText(), QClipboard::Selection);
    }
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

// The range is half-open: the character at `to` is not filled, matching what selectedText copies.
void PagePane::paintSelection(QPainter &p, int first, int last) {
  if (m_anchor == m_focus || m_anchor < 0) {
    return;
  }
  const auto [from, to] = selectionRange(m_anchor, m_focus);
  QColor fill = tok(Token::Focus);
  fill.setAlphaF(0.28F);
  p.save();
  p.translate(-viewRect().topLeft());
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const double z = m_column.zoom;
  for (int i = first; i < last; ++i) {
    const std::vector<PlacedChar> &chars = charsOf(i);
    // Characters come in rising offset order, so the first and last are enough to skip a page: a
    // selection from 120 to 180 passes over a page holding 200 to 900.
    if (chars.empty() || chars.back().offset < from || chars.front().offset >= to) {
      continue;
    }
    const QPointF page = m_column.pages[static_cast<size_t>(i)].topLeft();
    for (const PlacedChar &c : chars) {
      if (c.offset >= from && c.offset < to) {
        p.drawRect(QRectF(page + c.rect.topLeft() * z, c.rect.size() * z));
      }
    }
  }
  p.restore();
}

void PagePane::keyPressEvent(QKeyEvent *event) {
  // With nothing selected the key falls through to the base class, leaving the clipboard as it
  // was.
  if (event == QKeySequence::Copy && m_anchor != m_focus) {
    QGuiApplication::clipboard()->setText(selectedText());
    event->accept();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    selectAll();
    event->accept();
    return;
  }
  // The keypad modifier is let through because Home and End on the number pad carry it; with Shift
  // or Alt the keys go to the base class.
  const bool plain = (event->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == 0;
  if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    // Through the scroll bar's own action, so that the pane leads as any other user scroll.
    verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                           ? QAbstractSlider::SliderToMinimum
                                           : QAbstractSlider::SliderToMaximum);
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Moves the pixels already on screen, outlines and selection included. Idle composing is paused
// while scrolling goes on, and settle resumes it after the pause.
void PagePane::scrollContentsBy(int dx, int dy) {
  viewport()->scroll(dx, dy);
  m_prefetch.stop();
  // Has to be asked before m_repaint is restarted below: an idle timer means the previous run
  // ended, while afterwards it would be active in every case.
  if (!m_repaint.isActive()) {
    m_scrolling.start(); // a new run of scroll events
  }
  m_repaint.start();
  // With steps arriving faster than the repaint delay, settle never gets its turn. Once the run
  // has lasted 120 ms this asks for the pages instead, and then at most every 120 ms, as
  // paintPdfPages restarts m_sinceRequest.
  if (m_pdf && m_scrolling.elapsed() >= PDF_SCROLL_REQUEST_MS &&
      m_sinceRequest.elapsed() >= PDF_SCROLL_REQUEST_MS) {
    paintPdfPages();
  }
  emit scrolled();
}

} // namespace tessaro
