// The reading order of a page's text from the page's own geometry: runs into lines, lines into
// pieces at column gaps (a list's label stays with its item), pieces into blocks, and blocks in
// the order a reader takes them: down a column, then on to the column to its right. The same
// text laid out a little differently reads in the same order, whatever order the file wrote it.
#pragma once

#include "pdfhelper/text_model.h"

#include <vector>

namespace tessaro {

// Puts one page's runs in reading order by lines only: lines by baseline (runs whose baselines
// lie less than half the larger font height apart share a line, so a raised letter stays in
// its line), the runs of a line by x. For header and footer lines.
void orderByLines(std::vector<RawRun *> &runs);

// Puts one page's body runs in reading order by columns and blocks.
void orderByBlocks(std::vector<RawRun *> &runs);

} // namespace tessaro
