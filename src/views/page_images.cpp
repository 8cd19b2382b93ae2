#include "views/page_images.h"

#include "pdf/pdf_client.h"
#include "views/page_plan.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcImages, "tessaro.views.images")

// One drawing at a time per helper that stays ready: the two sides draw side by side.
constexpr int DRAWING_THREADS = 2;

} // namespace

namespace {

// Whether every pixel of an RGB888 drawing has three equal channels.
bool greyPixels(const PdfPagePixels &px) {
  for (int y = 0; y < px.height; ++y) {
    const auto *p = reinterpret_cast<const uchar *>(px.rgb.constData()) +
                    static_cast<qsizetype>(y) * px.stride;
    for (int x = 0; x < px.width; ++x, p += 3) {
      if (p[0] != p[2] || p[1] != p[2]) {
        return false;
      }
    }
  }
  return true;
}

QImage greyImage(const PdfPagePixels &px) {
  QImage grey(px.width, px.height, QImage::Format_Grayscale8);
  for (int y = 0; y < px.height; ++y) {
    const auto *p = reinterpret_cast<const uchar *>(px.rgb.constData()) +
                    static_cast<qsizetype>(y) * px.stride;
    uchar *out = grey.scanLine(y);
    for (int x = 0; x < px.width; ++x, p += 3) {
      out[x] = p[0];
    }
  }
  return grey;
}

} // namespace

QImage drawPageImage(const PdfContent &pdf, int page, double resolution) {
  const PdfPagePixels px = drawPdfPage(pdf, page, PX * resolution);
  if (px.width > 0 && px.height > 0 && greyPixels(px)) {
    return greyImage(px);
  }
  const QImage rgb(reinterpret_cast<const uchar *>(px.rgb.constData()), px.width, px.height,
                   px.stride, QImage::Format_RGB888);
  // The screen's own format, so that painting is a plain copy.
  return rgb.convertToFormat(QImage::Format_RGB32);
}

double drawableScale(QSizeF atOne, double scale) {
  const double pixels = atOne.width() * atOne.height();
  if (!(pixels > 0) || !std::isfinite(pixels)) {
    return scale;
  }
  // A little under the limit, so that the rounding up of each side stays within it.
  const double most = std::sqrt(static_cast<double>(limits::PDF_MAX_DRAW_PIXELS) / pixels) * 0.99;
  return std::min(scale, most);
}

double drawableResolution(const PdfContent &pdf, int page, double resolution) {
  const PdfPage &size = pdf.pages.at(static_cast<size_t>(page));
  return drawableScale(QSizeF(size.w * PX, size.h * PX), resolution);
}

PageImages::PageImages(int64_t ceiling) : m_ceiling(ceiling), m_tasks(DRAWING_THREADS) {}

// The runner cancels the drawings still out and waits only for those being drawn.
PageImages::~PageImages() = default;

// The pointer leads into the map entry; a later arrival or release changes what it points to, so
// it is for immediate use.
const QImage *PageImages::image(quint64 doc, int page) const {
  const auto it = m_entries.find({doc, page});
  return it == m_entries.end() || it->second.image.isNull() ? nullptr : &it->second.image;
}

void PageImages::want(const std::shared_ptr<const PdfContent> &pdf, int page, double resolution,
                      int priority) {
  const Key key{pdf->doc, page};
  Entry &e = m_entries[key];
  e.used = ++m_clock;
  // A drawing that was cancelled (its page left every band) is asked for again.
  if (e.record == resolution && !(e.drawing && e.drawing->cancelled())) {
    return;
  }
  if (e.drawing) {
    e.drawing->cancel();
  }
  e.record = resolution;
  const quint64 ticket = e.ticket = ++m_tickets;
  TaskOptions options;
  options.priority = priority;
  // Cancelled before it was drawn: the next request for the page tries again.
  options.dropped = [this, key, ticket] { finish(key, ticket, QImage(), false); };
  e.drawing = m_tasks.submit(
      m_tasks.generation(),
      [this, pdf, page, resolution](const CancelToken &) {
        ++m_drawings;
        try {
          return drawPageImage(*pdf, page, resolution);
        } catch (const std::exception &ex) {
          qCWarning(lcImages) << "page" << page + 1 << "not drawn:" << ex.what();
          throw;
        }
      },
      [this, key, ticket](QImage image) { finish(key, ticket, std::move(image), false); },
      [this, key, ticket](std::exception_ptr) { finish(key, ticket, QImage(), true); },
      std::move(options));
}

void PageImages::finish(Key key, quint64 ticket, QImage image, bool failed) {
  const auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.ticket != ticket) {
    return; // a newer drawing was asked for meanwhile, or the page was forgotten
  }
  Entry &e = it->second;
  e.drawing.reset();
  if (image.isNull()) {
    // Failed or cancelled: the next request tries again.
    e.record = 0;
    if (failed) {
      tell(key.first, key.second, false);
    }
    return;
  }
  m_bytes += image.sizeInBytes() - e.image.sizeInBytes();
  e.image = std::move(image);
  m_peakBytes = std::max(m_peakBytes, m_bytes);
  trim();
  tell(key.first, key.second, true);
}

int PageImages::listen(Listener listener) {
  m_listeners.emplace(m_nextListener, std::move(listener));
  return m_nextListener++;
}

void PageImages::unlisten(int id) { m_listeners.erase(id); }

void PageImages::tell(quint64 doc, int page, bool drawn) {
  for (const auto &[id, listener] : m_listeners) {
    listener(doc, page, drawn);
  }
}

// The end is exclusive: a band of 3 to 7 holds pages 3, 4, 5 and 6. A document without a band has
// no protected pages.
bool PageImages::inBand(const Key &key) const {
  const auto band = m_bands.find(key.first);
  return band != m_bands.end() && key.second >= band->second.first &&
         key.second < band->second.second;
}

void PageImages::setBand(quint64 doc, int first, int last) {
  m_bands[doc] = {first, last};
  for (auto it = m_entries.lower_bound({doc, 0}); it != m_entries.end() && it->first.first == doc;
       ++it) {
    if (!inBand(it->first) && it->second.drawing) {
      it->second.drawing->cancel();
    }
  }
  trim();
}

void PageImages::release(Entry &e) {
  m_bytes -= e.image.sizeInBytes();
  e.image = QImage();
  e.record = 0;
  if (e.drawing) {
    e.drawing->cancel();
    e.drawing.reset();
  }
}

int64_t PageImages::bandBytes() const {
  int64_t bytes = 0;
  for (const auto &[key, e] : m_entries) {
    if (inBand(key)) {
      bytes += e.image.sizeInBytes();
    }
  }
  return bytes;
}

void PageImages::trim() {
  // Pages away from every view are kept only up to the size of what the views show and their
  // bands, so that scrolling back a little finds them, and never past the ceiling.
  const int64_t budget = std::min(m_ceiling, 2 * bandBytes());
  while (m_bytes > budget) {
    Entry *oldest = nullptr;
    for (auto &[key, e] : m_entries) {
      if (!e.image.isNull() && !inBand(key) && (!oldest || e.used < oldest->used)) {
        oldest = &e;
      }
    }
    if (!oldest) {
      return; // what is left is all near a view
    }
    release(*oldest);
  }
}

void PageImages::keepOnly(const std::set<quint64> &docs) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (docs.count(it->first.first) != 0) {
      ++it;
      continue;
    }
    // Released before erasing, so its bytes are deducted and its waiting job cancelled; finish()
    // then finds no entry and drops the result.
    release(it->second);
    it = m_entries.erase(it);
  }
  std::erase_if(m_bands, [&](const auto &band) { return docs.count(band.first) == 0; });
}

} // namespace tessaro
