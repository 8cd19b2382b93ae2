// Memory of laying out a Word side that holds one 5,000 x 50 table (scripts/make-big-table.py),
// against itself: the resident memory the model and the laid-out side take.
#include "core/compare.h"
#include "core/tokenizer.h"
#include "views/render_docx.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace tessaro;

// Has a Python script write a document into a temporary folder, then loads it, builds and
// tokenizes its model and compares that with itself, all before the timed loop. The loop lays out
// one side, and resident memory read around each stage gives the two megabyte counters. Linux's
// /proc and python3 are needed, and main sets up Qt before the benchmarks run.
double residentMb() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(f);
  }
  // statm counts in pages: 25,600 resident pages of 4,096 bytes give 100.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void BM_LayOutBigTable(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("table.docx"));
  QProcess::execute(QStringLiteral("python3"),
                    {QStringLiteral(TESSARO_SOURCE_DIR "/scripts/make-big-table.py"), path});
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  const double start = residentMb();
  const std::shared_ptr<const WordPackage> src = loadDocx(f.readAll());
  DocumentModel model = buildDocxModel(*src, RevisionMode::Accept);
  model.tk = tokenize(model.text);
  const ComparisonResult result = compare(model, model);
  const double read = residentMb() - start;
  double laidOut = 0;
  size_t pages = 0;
  for (auto _ : state) {
    const double before = residentMb();
    auto side = std::make_unique<RenderedSide>(renderWordSide(model, model, 1, result, false));
    state.PauseTiming();
    // Must be read while the side still exists: the reset below can give memory back.
    laidOut = std::max(laidOut, residentMb() - before);
    pages = side->pages.size();
    side.reset();
    state.ResumeTiming();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["modelMB"] = read;    // the package, the model and the comparison
  state.counters["layoutMB"] = laidOut; // one side laid out
}

// One pass: a second could reuse heap memory freed by the first and show less growth.
BENCHMARK(BM_LayOutBigTable)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  // Qt reads this while the application object is built, so it has to be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
