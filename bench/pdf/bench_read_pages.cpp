// The helper's own reading of a PDF (no process round trip) on one thread and on several:
// BENCH_PDF names the file, else a generated 300-page book.
#include "pdf_writer.h"
#include "pdfhelper/pdf_document.h"
#include "pdfhelper/pdf_reader.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Takes the PDF bytes once, opens one document over them outside the timed loop and reads that
// same document in each pass, so neither generating nor opening counts. The benchmark argument
// goes to readPdf as it is.
QByteArray input() {
  const QByteArray path = qgetenv("BENCH_PDF");
  if (!path.isEmpty()) {
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::ReadOnly)) {
      return f.readAll();
    }
  }
  // Also reached when the named file can't be opened: the figures are then the book's, with no
  // message.
  tessaro::test::PdfWriter w;
  for (int p = 0; p < 300; ++p) {
    QByteArray content;
    for (int line = 0; line < 45; ++line) {
      content += tessaro::test::textAt(40, 50 + line * 7.5, 6,
                                       "Line " + QByteArray::number(line) + " of page " +
                                           QByteArray::number(p) + ": the quick brown fox.");
    }
    w.addPage(content);
  }
  return w.finish();
}

void BM_ReadPages(benchmark::State &state) {
  const QByteArray bytes = input();
  tessaro::PdfDocument doc(bytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessaro::readPdf(doc, static_cast<int>(state.range(0))));
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(doc.pageCount()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
// The clock is wall time, as the CPU time of the calling thread would leave out work done on
// others.
BENCHMARK(BM_ReadPages)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(8)->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
