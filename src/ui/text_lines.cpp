/*
 * Breaks a prepared `QTextLayout` into lines at a fixed pitch, whatever the font's own line
 * height.
 */
#include "ui/text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace tessaro {

QSizeF layoutFixedLines(QTextLayout &layout, double width, double lineH, const QTextOption &option,
                        double afterFirst) {
  layout.setTextOption(option);
  // Half the spare height goes above the text: a 16 px font in 19.5 px lines starts 1.75 px down.
  const double lead = (lineH - QFontMetricsF(layout.font()).height()) / 2;
  double y = 0;
  double used = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1.0, width));
    line.setPosition(QPointF(0, y + lead));
    used = std::max(used, line.naturalTextWidth());
    y += lineH + (line.lineNumber() == 0 ? afterFirst : 0);
  }
  layout.endLayout();
  return {used, y};
}

} // namespace tessaro
