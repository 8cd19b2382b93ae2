// The Word export of two generated 300-page contracts, self-check included: Word and PDF new
// versions, against a Word original. Run scripts/bench (or make-samples.py --long 920) first.
#include "core/run.h"
#include "export/word_export.h"
#include "readers/readers.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

using namespace tessaro;

// Times writing a Word file with revisions from a pair of contracts on disk. readPair() reads and
// compares both sides and keeps the raw bytes of the revised file; exportPair() does this before
// its loop, so the time covers wordWithRevisions() alone. The extension passed at registration
// selects the revised file, while the original is a .docx in both cases.
struct Pair {
  std::array<Side, 2> sides;
  ComparisonResult result;
  QByteArray revisedBytes;
};

FileRef fileAt(const QString &path) {
  const QFileInfo info(path);
  return {info.fileName(), info.size(), QString(), 0, info.absoluteFilePath()};
}

std::optional<Pair> readPair(const char *revisedExt) {
  const QString dir = QStringLiteral(LONG_DIR);
  const QString left = dir + QStringLiteral("/lungo-originale.docx");
  const QString right = dir + QStringLiteral("/lungo-rivisto.") + QLatin1String(revisedExt);
  if (!QFileInfo::exists(left) || !QFileInfo::exists(right)) {
    return std::nullopt;
  }
  const SideReaders readers = standardReaders();
  Pair p;
  p.sides = {readSide(fileAt(left), readers), readSide(fileAt(right), readers)};
  p.result = compareSides(p.sides, readers);
  QFile f(right);
  if (f.open(QIODevice::ReadOnly)) {
    p.revisedBytes = f.readAll();
  }
  return p;
}

void exportPair(benchmark::State &state, const char *revisedExt) {
  const std::optional<Pair> pair = readPair(revisedExt);
  if (!pair) {
    // Returning here matters: the counters after the loop read through the optional, which is
    // empty when either file is missing.
    state.SkipWithError("generate the long pair first: scripts/make-samples.py --long 920 build/long");
    return;
  }
  // Declared outside the loop so that the size of the last export is still there for the counter.
  qsizetype size = 0;
  for (auto _ : state) {
    const QByteArray out = wordWithRevisions(pair->sides[0], pair->sides[1], pair->revisedBytes,
                                             pair->result.hunks);
    size = out.size();
    benchmark::DoNotOptimize(out.constData());
  }
  state.counters["hunks"] = static_cast<double>(pair->result.hunks.size());
  state.counters["out_kB"] = static_cast<double>(size) / 1024;
}

BENCHMARK_CAPTURE(exportPair, docx_to_docx_300_pages, "docx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportPair, docx_to_pdf_300_pages, "pdf")->Unit(benchmark::kMillisecond);

} // namespace
