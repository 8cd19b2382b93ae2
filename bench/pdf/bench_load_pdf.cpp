// loadPdf on a generated 300-page text PDF (helper round trip included): pages per second.
#include "pdf/pdf_client.h"
#include "pdf_writer.h"

#include <benchmark/benchmark.h>

namespace {

// Times loadPdf() on a text PDF built in memory once per benchmark call, before the timed loop.
// Each page holds a header, 45 numbered lines and a footer, and the counter turns the time per
// load into pages per second.
QByteArray bookOf(int pages) {
  tessaro::test::PdfWriter w;
  for (int p = 0; p < pages; ++p) {
    QByteArray content = tessaro::test::textAt(40, 30, 9, "Running header of the book");
    for (int line = 0; line < 45; ++line) {
      content += tessaro::test::textAt(
          40, 50 + line * 7.5, 6,
          "Line " + QByteArray::number(line) + " of page " + QByteArray::number(p) +
              ": the quick brown fox jumps over the lazy dog again and again.");
    }
    content += tessaro::test::textAt(40, 390, 8, "Page " + QByteArray::number(p + 1));
    w.addPage(content);
  }
  return w.finish();
}

void BM_LoadPdf(benchmark::State &state) {
  const int pages = 300;
  const QByteArray book = bookOf(pages);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tessaro::loadPdf(book));
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is used because the helper's work runs in another process, which this thread's CPU
// time would not include.
BENCHMARK(BM_LoadPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
