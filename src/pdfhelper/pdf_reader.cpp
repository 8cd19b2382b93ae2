#include "pdfhelper/pdf_reader.h"

#include "core/limits.h"
#include "core/parallel.h"
#include "pdf/pdf_date.h"
#include "pdf/pdf_signatures.h"
#include "pdfhelper/budget_watch_p.h"
#include "pdfhelper/mupdf_p.h"
#include "pdfhelper/page_visuals_p.h"
#include "pdfhelper/text_device_p.h"
#include "pdfhelper/text_model.h"
#include "pdfhelper/unreadable_objects_p.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcReader, "tessaro.pdf.reader", QtWarningMsg)

// Fewer pages than this per thread are not worth opening the document again for.
constexpr int PAGES_PER_THREAD = 8;

std::optional<QDateTime> modifiedDate(fz_context *ctx, fz_document *doc) {
  for (const char *key : {"info:ModDate", "info:CreationDate"}) {
    char buf[256];
    int found = -1;
    try {
      mupdf::call(ctx, [&] { found = fz_lookup_metadata(ctx, doc, key, buf, sizeof buf); });
    } catch (const mupdf::Error &) {
      return std::nullopt;
    }
    if (found > 0) {
      return readPdfDate(QString::fromUtf8(buf));
    }
  }
  return std::nullopt;
}

struct PageRead {
  RawPage raw;
  PageVisuals visuals;
  bool cut = false, timedOut = false;
  bool objectsLeftOut = false; // read without embedded objects MuPDF cannot get past
  std::exception_ptr failure;
};

int64_t unitsOf(const std::vector<RawRun> &runs) {
  int64_t n = 0;
  for (const RawRun &r : runs) {
    n += r.str.size();
  }
  return n;
}

// The page's content. One embedded object that MuPDF cannot get past would lose the rest of the
// page, and the page the whole file: the page is read again without such objects, `leftOut` set.
PageContent readContent(fz_context *ctx, fz_page *page, int index, fz_cookie &cookie,
                        bool wantText, bool &leftOut) {
  try {
    return readPageContent(ctx, page, index, cookie, wantText);
  } catch (const PdfOpenError &) {
    const ObjectsLeftOut without(ctx, page);
    if (!without.any()) {
      throw;
    }
    qCInfo(lcReader) << "page" << index + 1 << "read without the objects it cannot read";
    leftOut = true;
    return readPageContent(ctx, page, index, cookie, wantText);
  }
}

PageRead readPage(fz_context *ctx, fz_document *doc, int index, BudgetWatch &watch, bool wantText) {
  PageRead out;
  fz_cookie cookie = {};
  const BudgetWatch::Guard guard(watch, cookie);
  fz_page *p = nullptr;
  fz_rect bounds{};
  try {
    mupdf::call(ctx, [&] {
      p = fz_load_page(ctx, doc, index);
      bounds = fz_bound_page(ctx, p);
    });
  } catch (const mupdf::Error &e) {
    if (p) {
      fz_drop_page(ctx, p);
    }
    qCInfo(lcReader) << "page" << index + 1 << "cannot be loaded:" << e.what();
    throw PdfOpenError(PdfStatus::Damaged);
  }
  const mupdf::Page page(ctx, p);
  out.raw.size = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
  PageContent content = readContent(ctx, p, index, cookie, wantText, out.objectsLeftOut);
  out.cut = content.cut;
  out.timedOut = content.timedOut;
  if (out.timedOut) {
    // Half a page would show its missing part as removed: the page is left out whole.
    qCInfo(lcReader) << "page" << index + 1 << "took too long to read";
    content.runs.clear();
    content.pictures.clear();
  }
  out.raw.runs = std::move(content.runs);
  out.visuals = pageVisuals(ctx, p, index, content.pictures);
  return out;
}

// Pages are taken in page order by whichever thread is free. Once the pages finished so far hold
// more than the document's worth of text, the next pages are read without it: every page up to
// the one where the limit falls has then been read with its text, whatever the threads' timing.
class PageQueue {
public:
  PageQueue(int pages, const ReadProgress &progress)
      : m_reads(static_cast<size_t>(pages)), m_progress(progress) {}

  void work(fz_context *ctx, fz_document *doc, BudgetWatch &watch) {
    for (int i = m_next++; i < static_cast<int>(m_reads.size()) && !m_failed; i = m_next++) {
      // The same test as the cut in merge(), so that both agree on where the text ends.
      const bool wantText =
          m_units <= limits::PDF_MAX_TEXT_UNITS && m_runs <= limits::PDF_MAX_TEXT_RUNS;
      PageRead &read = m_reads[static_cast<size_t>(i)];
      try {
        read = readPage(ctx, doc, i, watch, wantText);
      } catch (...) {
        read.failure = std::current_exception();
        m_failed = true;
        return;
      }
      m_units += unitsOf(read.raw.runs);
      m_runs += static_cast<int64_t>(read.raw.runs.size());
      const int done = ++m_done;
      if (m_progress) {
        m_progress(done, static_cast<int>(m_reads.size()));
      }
    }
  }

  // The pages in order; rethrows the failure of the first page that failed.
  std::vector<PageRead> finish() {
    for (const PageRead &r : m_reads) {
      if (r.failure) {
        std::rethrow_exception(r.failure);
      }
    }
    if (m_failed) {
      throw std::runtime_error("reading the pages stopped");
    }
    return std::move(m_reads);
  }

private:
  std::vector<PageRead> m_reads;
  const ReadProgress &m_progress;
  std::atomic<int> m_next{0}, m_done{0};
  std::atomic<bool> m_failed{false};
  std::atomic<int64_t> m_units{0}, m_runs{0};
};

// The pages in order with the document's text limit applied and what was left out noted.
ReadPages merge(std::vector<PageRead> reads) {
  ReadPages out;
  out.pages.reserve(reads.size());
  int64_t units = 0, runs = 0;
  for (size_t i = 0; i < reads.size(); ++i) {
    PageRead &r = reads[i];
    const int page = static_cast<int>(i);
    std::vector<RawRun> &pageRuns = r.raw.runs;
    if (out.notes.textCutAt) {
      pageRuns.clear();
    }
    for (size_t k = 0; k < pageRuns.size(); ++k) {
      units += pageRuns[k].str.size();
      if (++runs > limits::PDF_MAX_TEXT_RUNS || units > limits::PDF_MAX_TEXT_UNITS) {
        pageRuns.resize(k);
        out.notes.textCutAt = page;
        break;
      }
    }
    if (r.cut) {
      out.notes.cutPages.push_back(page);
    }
    if (r.timedOut) {
      out.notes.slowPages.push_back(page);
    }
    if (!r.visuals.complete || r.objectsLeftOut) {
      out.notes.partPages.push_back(page);
    }
    out.pages.push_back(std::move(r.raw));
    out.vis.insert(out.vis.end(), std::make_move_iterator(r.visuals.items.begin()),
                   std::make_move_iterator(r.visuals.items.end()));
    out.digests.insert(out.digests.end(), r.visuals.digests.begin(), r.visuals.digests.end());
  }
  return out;
}

} // namespace

int readThreads(int pages) {
  // The processors this process may run on, which a pinned run has fewer of than the machine.
  return std::clamp(std::min(usableCores(), pages / PAGES_PER_THREAD), 1,
                    limits::PDF_HELPER_READ_THREADS);
}

DocumentModel readPdf(PdfDocument &doc, int threads,
                      const std::function<void(ReadPages &)> &beforeModel,
                      const ReadProgress &progress) {
  std::vector<PdfSignature> sigs = readSignatures(doc.bytes());
  const int n = doc.pageCount();
  // A repaired file would be repaired again by every further opening.
  if (doc.wasRepaired()) {
    threads = 1;
  }
  threads = std::clamp(threads, 1, limits::PDF_HELPER_READ_THREADS);
  PageQueue queue(n, progress);
  std::atomic<bool> repairedElsewhere{false};
  {
    BudgetWatch watch{std::chrono::milliseconds(limits::PDF_PAGE_READ_BUDGET_MS)};
    const auto work = [&](fz_context *ctx, fz_document *d) { queue.work(ctx, d, watch); };
    // Each reader opens the file again under a context of its own, sharing nothing with the
    // others, not even the locks that `doc` takes.
    const auto readAlone = [&] {
      try {
        const mupdf::OwnContext context;
        PdfDocument own(doc.bytes());
        own.use(work);
        repairedElsewhere = repairedElsewhere || own.wasRepaired();
      } catch (const std::exception &e) {
        // The other readers take this one's pages.
        qCInfo(lcReader) << "a reader could not open the document:" << e.what();
      }
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t) {
      helpers.emplace_back(readAlone);
    }
    if (!doc.wasRepaired()) {
      readAlone();
    }
    // Whatever no other reader could take.
    doc.use(work);
  }
  ReadPages read = merge(queue.finish());
  read.notes.repaired = doc.wasRepaired() || repairedElsewhere;
  if (beforeModel) {
    beforeModel(read);
  }
  const auto modified =
      doc.use([](fz_context *ctx, fz_document *d) { return modifiedDate(ctx, d); });
  return buildPdfModel(std::move(read), std::move(sigs), modified);
}

} // namespace tessaro
