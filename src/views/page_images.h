// Drawn PDF pages as images, made by the helper on worker threads and kept while they are near a
// view: the budget follows the screen, not a fixed size. The interface thread only asks for pages
// and paints the images that have arrived.
#pragma once

#include "core/limits.h"
#include "core/task_runner.h"
#include "pdf/pdf_model.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tessaro {

// Page `page` of `pdf` drawn at `resolution` (zoom × device pixel ratio: 4/3 × resolution pixels
// per point), ready to paint: in RGB32, or in Grayscale8 with the same pixels where the page has
// no colour (a quarter of the memory). Blocks on the helper; throws as drawPdfPage does.
QImage drawPageImage(const PdfContent &pdf, int page, double resolution);

// `scale`, or less where a picture of `atOne` pixels at scale 1 would pass the pixels that one
// drawing may have (an oversized page is drawn smaller instead of refused).
double drawableScale(QSizeF atOne, double scale);
// The same for page `page` of `pdf` drawn at `resolution`, as drawPageImage takes it.
double drawableResolution(const PdfContent &pdf, int page, double resolution);

class PageImages {
public:
  // `ceiling` bounds the images kept for pages away from the views; those near a view stay.
  explicit PageImages(int64_t ceiling = limits::PAGE_IMAGES_BUDGET);
  ~PageImages();
  PageImages(const PageImages &) = delete;
  PageImages &operator=(const PageImages &) = delete;

  // Told on the interface thread when a drawing of a page comes back: `drawn` with its image,
  // else the helper could not draw it and it shows as plain paper until asked again.
  using Listener = std::function<void(quint64 doc, int page, bool drawn)>;
  int listen(Listener listener);
  void unlisten(int id);

  // What to show for a page: the latest image that arrived, at whatever resolution, or nothing.
  const QImage *image(quint64 doc, int page) const;

  // Asks for a page at `resolution` unless it is drawn or being drawn at it already; the image
  // arrives later (listeners are told). Higher `priority` is drawn first. A drawing asked for at
  // another resolution meanwhile wins: the earlier one is dropped when it comes.
  void want(const std::shared_ptr<const PdfContent> &pdf, int page, double resolution,
            int priority = 0);

  // The pages [first, last) of `doc` that are near a pane's view. Pages outside every band are
  // released beyond as many bytes as the bands hold, and their waiting drawings are cancelled.
  void setBand(quint64 doc, int first, int last);

  // Keeps only the documents in `docs` (the ones a new render pass shows).
  void keepOnly(const std::set<quint64> &docs);

  int64_t bytes() const { return m_bytes; }
  int64_t peakBytes() const { return m_peakBytes; }
  // Drawings asked of the helper so far.
  int drawings() const { return m_drawings.load(); }
  // No drawing is waiting or running.
  bool idle() const { return m_tasks.idle(); }

private:
  struct Entry {
    QImage image;
    double record = 0; // the resolution last asked for; 0 for none
    std::optional<CancelToken> drawing; // the drawing asked for, while it is out
    quint64 ticket = 0;                 // which drawing that is: older ones are ignored
    quint64 used = 0;
  };
  using Key = std::pair<quint64, int>;

  void finish(Key key, quint64 ticket, QImage image, bool failed);
  bool inBand(const Key &key) const;
  int64_t bandBytes() const;
  void release(Entry &e);
  void trim();
  void tell(quint64 doc, int page, bool drawn);

  int64_t m_ceiling;
  std::map<Key, Entry> m_entries;
  std::map<quint64, std::pair<int, int>> m_bands;
  int64_t m_bytes = 0;
  int64_t m_peakBytes = 0;
  quint64 m_clock = 0;
  quint64 m_tickets = 0;
  std::atomic<int> m_drawings{0};
  std::map<int, Listener> m_listeners;
  int m_nextListener = 0;
  // Last, so that it goes first: its drawings end before the rest of the cache goes.
  TaskRunner m_tasks;
};

} // namespace tessaro
