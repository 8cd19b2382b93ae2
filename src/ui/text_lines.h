// Text laid out in lines of one fixed height, as the interface's paragraphs are (line heights
// such as 1.5 × the font size).
#pragma once

#include <QSizeF>
#include <QTextOption>

class QTextLayout;

namespace tessaro {

// Lays `layout` out within `width` in lines `lineH` apart, each centred in its line height, the
// first followed by `afterFirst` more; returns the widest line and the height used.
QSizeF layoutFixedLines(QTextLayout &layout, double width, double lineH, const QTextOption &option,
                        double afterFirst = 0);

} // namespace tessaro
