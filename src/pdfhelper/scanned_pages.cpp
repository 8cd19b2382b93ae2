#include "pdfhelper/scanned_pages.h"

#include "core/limits.h"
#include "core/parallel.h"
#include "pdfhelper/ocr_reader.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcScan, "tessaro.pdf.scan", QtWarningMsg)

// A picture covering at least this share of a recognised page is the scan of the page.
constexpr double SCAN_AREA = 0.5;
// Text of which less than this share is mapped to real characters is not read from the file.
constexpr double USABLE_SHARE = 0.5;

bool unmapped(QChar c) {
  const auto u = c.unicode();
  return u == 0xFFFD || c.category() == QChar::Other_PrivateUse ||
         c.category() == QChar::Other_Control;
}

struct PageResult {
  RecognisedPage page;
  bool failed = false;
};

// The threads that recognise `pages` (indices into the document) and what they found.
class Recognition {
public:
  Recognition(PdfDocument &doc, const std::vector<int> &pages, const OcrTask &task)
      : m_doc(doc), m_pages(pages), m_task(task), m_results(pages.size()) {}

  void work(OcrReader &reader) {
    for (size_t i = m_next++; i < m_pages.size(); i = m_next++) {
      const int page = m_pages[i];
      try {
        const auto list = m_doc.displayList(page);
        const double scale = ocrScale(list->x1 - list->x0, list->y1 - list->y0);
        const PdfPagePixels pixels = drawPageList(*list, scale);
        m_results[i].page = reader.recognise(pixels, scale, list->x0, list->y0, page);
      } catch (const std::exception &e) {
        qCInfo(lcScan) << "page" << page + 1 << "could not be recognised:" << e.what();
        m_results[i].failed = true;
      }
      std::lock_guard lock(m_progressMutex);
      ++m_done;
      if (m_task.progress) {
        m_task.progress(m_done, static_cast<int>(m_pages.size()));
      }
    }
  }

  std::vector<PageResult> &results() { return m_results; }

private:
  PdfDocument &m_doc;
  const std::vector<int> &m_pages;
  const OcrTask &m_task;
  std::vector<PageResult> m_results;
  std::atomic<size_t> m_next{0};
  std::mutex m_progressMutex;
  int m_done = 0;
};

int ocrThreads(const std::vector<int> &pages, const ReadPages &read) {
  double largest = 1;
  for (const int p : pages) {
    const PdfPage &size = read.pages[static_cast<size_t>(p)].size;
    const double s = ocrScale(size.w, size.h);
    largest = std::max(largest, size.w * s * size.h * s);
  }
  const auto byMemory = static_cast<int>(static_cast<double>(limits::OCR_MEMORY) /
                                         (largest * limits::OCR_BYTES_PER_PIXEL));
  return std::clamp(std::min({usableCores(), static_cast<int>(pages.size()), byMemory}), 1,
                    limits::OCR_THREADS);
}

// The picture of the scan is the page itself, not a picture on it: two scans of the same text
// would otherwise differ by a picture on every page.
void dropScanPictures(ReadPages &read, const std::vector<int> &scanned) {
  read.digests.resize(read.vis.size());
  size_t kept = 0;
  for (size_t i = 0; i < read.vis.size(); ++i) {
    const VisualItem &v = read.vis[i];
    const bool onScan = std::binary_search(scanned.begin(), scanned.end(), v.page);
    if (onScan && v.kind == VisualKind::Image) {
      const PdfPage &size = read.pages[static_cast<size_t>(v.page)].size;
      const double area = std::abs((v.r.x1 - v.r.x0) * (v.r.y1 - v.r.y0));
      if (area >= SCAN_AREA * size.w * size.h) {
        continue;
      }
    }
    read.vis[kept] = std::move(read.vis[i]);
    read.digests[kept] = read.digests[i];
    ++kept;
  }
  read.vis.resize(kept);
  read.digests.resize(kept);
}

// The document's text limit, over the recognised text too: the pages from where it falls on
// lose their text.
void keepTextLimit(ReadPages &read) {
  int64_t units = 0, runs = 0;
  for (size_t p = 0; p < read.pages.size(); ++p) {
    std::vector<RawRun> &pageRuns = read.pages[p].runs;
    if (read.notes.textCutAt && static_cast<int>(p) > *read.notes.textCutAt) {
      pageRuns.clear();
      continue;
    }
    for (size_t k = 0; k < pageRuns.size(); ++k) {
      units += pageRuns[k].str.size();
      if (++runs > limits::PDF_MAX_TEXT_RUNS || units > limits::PDF_MAX_TEXT_UNITS) {
        pageRuns.resize(k);
        read.notes.textCutAt = static_cast<int>(p);
        break;
      }
    }
  }
}

} // namespace

bool hasUsableText(const RawPage &page) {
  qsizetype shown = 0, mapped = 0;
  bool letter = false;
  for (const RawRun &r : page.runs) {
    for (const QChar c : r.str) {
      if (c.isSpace()) {
        continue;
      }
      ++shown;
      if (!unmapped(c)) {
        ++mapped;
        letter = letter || c.isLetterOrNumber();
      }
    }
  }
  return letter && static_cast<double>(mapped) >= USABLE_SHARE * static_cast<double>(shown);
}

double ocrScale(double w, double h) {
  const double full = limits::OCR_DPI / 72.0;
  const double area = std::max(w * h, 1.0);
  return std::min(full, std::sqrt(static_cast<double>(limits::OCR_MAX_PIXELS) / area));
}

void recogniseScannedPages(PdfDocument &doc, ReadPages &read, const OcrTask &task) {
  std::vector<int> pages;
  std::vector<int> beyond;
  for (size_t p = 0; p < read.pages.size(); ++p) {
    if (!hasUsableText(read.pages[p])) {
      (pages.size() < static_cast<size_t>(limits::OCR_MAX_PAGES) ? pages : beyond)
          .push_back(static_cast<int>(p));
    }
  }
  if (pages.empty()) {
    return;
  }
  Recognition recognition(doc, pages, task);
  if (task.progress) {
    task.progress(0, static_cast<int>(pages.size())); // the count, before the first page is done
  }
  {
    // The first engine on this thread, before any other starts: a missing language fails here.
    OcrReader first(task.langs);
    std::vector<std::jthread> helpers;
    for (int t = 1; t < ocrThreads(pages, read); ++t) {
      helpers.emplace_back([&] {
        try {
          OcrReader reader(task.langs);
          recognition.work(reader);
        } catch (const std::exception &e) {
          // The other threads take this one's pages.
          qCInfo(lcScan) << "a recognition thread could not start:" << e.what();
        }
      });
    }
    recognition.work(first);
  }
  std::vector<int> scanned;
  std::vector<PageResult> &results = recognition.results();
  for (size_t i = 0; i < pages.size(); ++i) {
    const int p = pages[i];
    PageResult &r = results[i];
    if (r.failed) {
      read.notes.unreadScanPages.push_back(p);
      continue;
    }
    if (!r.page.complete) {
      read.notes.slowPages.push_back(p);
    }
    if (!r.page.runs.empty()) {
      scanned.push_back(p);
      read.pages[static_cast<size_t>(p)].runs = std::move(r.page.runs);
    }
  }
  read.notes.unreadScanPages.insert(read.notes.unreadScanPages.end(), beyond.begin(), beyond.end());
  std::sort(read.notes.slowPages.begin(), read.notes.slowPages.end());
  read.notes.scannedPages = scanned;
  dropScanPictures(read, scanned);
  keepTextLimit(read);
}

} // namespace tessaro
