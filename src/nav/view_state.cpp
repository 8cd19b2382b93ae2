/*
 * Holds the shared view values and signals a setter's call only when it alters the stored value.
 * The field is written before the signal, so slots read the new value, and one that sets it again
 * ends the round there.
 */
#include "nav/view_state.h"

namespace tessaro {

void ViewState::setCurrent(int index) {
  if (index != m_current) {
    m_current = index;
    emit currentChanged(index);
  }
}

void ViewState::setHovered(int hunk) {
  if (hunk != m_hovered) {
    m_hovered = hunk;
    emit hoveredChanged(hunk);
  }
}

void ViewState::setZoomMul(double mul) {
  if (mul != m_zoomMul) {
    m_zoomMul = mul;
    emit zoomMulChanged(mul);
  }
}

void ViewState::setZoom(double zoom) {
  if (zoom != m_zoom) {
    m_zoom = zoom;
    emit zoomChanged(zoom);
  }
}

void ViewState::setSync(bool on) {
  if (on != m_sync) {
    m_sync = on;
    emit syncChanged(on);
  }
}

void ViewState::setFilter(const QString &filter) {
  if (filter != m_filter) {
    m_filter = filter;
    emit filterChanged(filter);
  }
}

} // namespace tessaro
