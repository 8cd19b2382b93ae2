// A pair of files read and compared as the window does, with the pages the exports print.
#pragma once

#include "core/run.h"
#include "print/print_job.h"
#include "readers/readers.h"
#include "views/render_pass.h"

namespace tessaro::test {

struct File {
  QString name;
  QByteArray bytes;
};

inline Side readFileSide(const File &file, const SideReaders &readers) {
  FileRef ref;
  ref.name = file.name;
  ref.size = file.bytes.size();
  return readSide(ref, file.bytes, readers);
}

// Everything a print job reads, with a fixed creation date.
struct Compared {
  std::array<Side, 2> sides;
  ComparisonResult result;
  std::array<RenderedSide, 2> pages;
  PrintSource source;

  Compared(const File &a, const File &b) {
    const SideReaders readers = standardReaders();
    sides = {readFileSide(a, readers), readFileSide(b, readers)};
    result = compareSides(sides, readers);
    pages = {renderSide(sides, 0, result), renderSide(sides, 1, result)};
    source.sides = {&sides[0], &sides[1]};
    source.result = &result;
    source.pages = {&pages[0], &pages[1]};
    source.created = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
  }
};

} // namespace tessaro::test
