// The comparison as a PDF file, and on a paper printer. In the file our own drawing (Word pages,
// header, marks, notes, list) is vector through QPdfWriter, and the pages of a PDF side are put in
// by the PDF helper as their original content; a printer gets PDF pages drawn at its resolution.
#pragma once

#include "print/print_job.h"

#include <QByteArray>

#include <functional>

class QPagedPaintDevice;

namespace tessaro {

// How many of the job's PDF pages are done, for the progress text.
using PrintProgress = std::function<void(int done, int total)>;

// The bytes of the finished PDF. Throws on any failure.
QByteArray comparisonPdf(const PrintSource &source, PrintLayout layout,
                         const PrintProgress &progress = {});

// Prints to a paper printer through the system's queue, drawing from the paper's corner: the
// caller sets a QPrinter to full page first. Throws on failure.
void printComparison(QPagedPaintDevice &printer, const PrintSource &source, PrintLayout layout,
                     const PrintProgress &progress = {});

} // namespace tessaro
