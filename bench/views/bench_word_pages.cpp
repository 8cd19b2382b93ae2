// Laying out and paginating a Word side: the generated 300-page contract of
// scripts/make-samples.py and a 500k-word one, with the marks of their comparison.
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
#include <map>
#include <unistd.h>

namespace {

using namespace tessaro;

struct Pair {
  std::shared_ptr<const WordPackage> src[2];
  DocumentModel model[2];
  ComparisonResult result;
};

QByteArray readFile(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The pair of contracts that the sample script writes for `pages`, read and compared.
const Pair &contracts(int pages) {
  static std::map<int, Pair> made;
  static QTemporaryDir dir;
  if (const auto it = made.find(pages); it != made.end()) {
    return it->second;
  }
  const QString out = dir.filePath(QString::number(pages));
  QProcess::execute(QStringLiteral("python3"),
                    {QStringLiteral(TESSARO_SOURCE_DIR "/scripts/make-samples.py"),
                     QStringLiteral("--long"), QString::number(pages), out});
  Pair &p = made[pages];
  const QString names[2] = {QStringLiteral("/lungo-originale.docx"),
                            QStringLiteral("/lungo-rivisto.docx")};
  for (int i = 0; i < 2; ++i) {
    p.src[i] = loadDocx(readFile(out + names[i]));
    p.model[i] = buildDocxModel(*p.src[i], RevisionMode::Accept);
    p.model[i].tk = tokenize(p.model[i].text);
  }
  p.result = compare(p.model[0], p.model[1]);
  return p;
}

double residentMb() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void layOut(benchmark::State &state, int pages) {
  const Pair &p = contracts(pages);
  size_t laidOut = 0;
  double grown = 0;
  for (auto _ : state) {
    const double before = residentMb();
    auto side =
        std::make_unique<RenderedSide>(renderWordSide(p.model[0], p.model[1], 1, p.result, false));
    state.PauseTiming();
    grown = std::max(grown, residentMb() - before);
    laidOut = side->pages.size();
    side.reset(); // freeing the layout is not part of making it
    state.ResumeTiming();
  }
  state.counters["pages"] = static_cast<double>(laidOut);
  state.counters["words"] = p.model[1].tk.n;
  state.counters["MB"] = grown; // resident memory the laid-out side takes
}

// About 300 pages; the sample script counts in half-pages of articles.
void BM_LayOut300Pages(benchmark::State &state) { layOut(state, 920); }
// About 500k words.
void BM_LayOut500kWords(benchmark::State &state) { layOut(state, 4000); }

BENCHMARK(BM_LayOut300Pages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LayOut500kWords)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
