#include "views/word_pictures.h"

#include "core/limits.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <chrono>
#include <future>
#include <list>
#include <mutex>

namespace tessaro {
namespace {

bool looksLikeSvg(const PictureResource &src) {
  if (src.type == u"image/svg+xml") {
    return true;
  }
  const QByteArray head = src.bytes.left(256).trimmed();
  return head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg"));
}

QImage decodeSvg(const QByteArray &bytes, QSize px) {
  QSvgRenderer svg(bytes);
  if (!svg.isValid()) {
    return {};
  }
  QImage img(px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  svg.render(&p, QRectF(QPointF(0, 0), px));
  return img;
}

QImage decodeRaster(const QByteArray &bytes, QSize px) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize natural = reader.size();
  // A picture whose header declares more pixels than any real one has is never decoded: it is
  // drawn as the placeholder (decoding a 30,000-pixel square takes half a minute).
  if (natural.isValid() && static_cast<qint64>(natural.width()) * natural.height() >
                               limits::PICTURE_MAX_PIXELS) {
    return {};
  }
  // Formats that cannot decode at a smaller size decode whole first: every picture within the
  // pixel limit must fit Qt's allocation limit, which is lower by default.
  reader.setAllocationLimit(static_cast<int>((limits::PICTURE_MAX_PIXELS * 4 >> 20) + 1));
  // Decode no larger than drawn: a declared size of millions of pixels is never allocated.
  if (!natural.isValid() || natural.width() > px.width() || natural.height() > px.height()) {
    reader.setScaledSize(px);
  }
  return reader.read();
}

QImage decode(const PictureResource &src, QSize px) {
  return looksLikeSvg(src) ? decodeSvg(src.bytes, px) : decodeRaster(src.bytes, px);
}

using Digest = QByteArray;

Digest digestOf(const QByteArray &bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A picture decoded once at a drawn size, or being decoded.
struct Entry {
  // Keeps the bytes alive while cached, so that their address, which every use of the picture
  // in one package shares (implicitly shared bytes), stays a key as good as the digest.
  std::shared_ptr<const PicturePiece> pic;
  Digest digest; // the same picture in another package, or the other version, has other bytes
  QSize px;
  std::shared_future<QImage> img;
  qint64 bytes = 0; // counted once decoded
};

bool ready(const std::shared_future<QImage> &f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Decoded pictures by content, most recently used first, under a byte budget. A picture is
// decoded once for all its uses at one drawn size, also when they are drawn at the same time;
// a smaller size is scaled from a larger one already decoded.
class Cache {
public:
  QImage image(const std::shared_ptr<const PicturePiece> &pic, QSize px) {
    std::unique_lock lock(m_mutex);
    const char *address = pic->src->bytes.constData();
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
      return e.pic->src->bytes.constData() == address && e.px == px;
    });
    if (it == m_entries.end()) {
      lock.unlock();
      const Digest digest = digestOf(pic->src->bytes);
      lock.lock();
      it = std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry &e) { return e.digest == digest && e.px == px; });
      if (it == m_entries.end()) {
        return decodeFor(lock, pic, digest, px);
      }
    }
    m_entries.splice(m_entries.begin(), m_entries, it);
    const std::shared_future<QImage> img = it->img;
    lock.unlock();
    return img.get();
  }

private:
  // Decodes `pic` at `px` (or scales it from a larger decoded size) with the lock let go, others
  // asking for the same meanwhile waiting for it.
  QImage decodeFor(std::unique_lock<std::mutex> &lock,
                   const std::shared_ptr<const PicturePiece> &pic,
                   const Digest &digest, QSize px) {
    QImage larger;
    for (const Entry &e : m_entries) {
      if (e.digest == digest && ready(e.img) && e.px.width() >= px.width() &&
          e.px.height() >= px.height() && !e.img.get().isNull()) {
        larger = e.img.get();
        break;
      }
    }
    std::promise<QImage> promise;
    m_entries.push_front({pic, digest, px, promise.get_future().share(), 0});
    lock.unlock();
    QImage img;
    try {
      img = larger.isNull() ? decode(*pic->src, px)
                            : larger.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (...) {
      // Nothing is kept for a picture that could not be decoded: the next use tries again.
      lock.lock();
      forget(digest, px);
      promise.set_exception(std::current_exception());
      throw;
    }
    promise.set_value(img);
    lock.lock();
    for (Entry &e : m_entries) {
      if (e.digest == digest && e.px == px) {
        e.bytes = img.sizeInBytes();
        m_bytes += e.bytes;
        break;
      }
    }
    // The oldest finished pictures go first; one still being decoded is waited for by its users.
    // Pictures that gave nothing count too, so that zooming about leaves no trail of them.
    const auto over = [&] {
      return m_bytes > limits::PICTURE_CACHE_BYTES || m_entries.size() > MAX_ENTRIES;
    };
    for (auto it = m_entries.end(); over() && it != m_entries.begin();) {
      --it;
      if (it != m_entries.begin() && ready(it->img)) {
        m_bytes -= it->bytes;
        it = m_entries.erase(it);
      }
    }
    return img;
  }

  void forget(const Digest &digest, QSize px) {
    std::erase_if(m_entries, [&](const Entry &e) { return e.digest == digest && e.px == px; });
  }

  static constexpr size_t MAX_ENTRIES = 1024;
  std::mutex m_mutex;
  std::list<Entry> m_entries;
  qint64 m_bytes = 0;
};

Cache &cache() {
  static Cache the;
  return the;
}

} // namespace

QImage pictureImage(const std::shared_ptr<const PicturePiece> &pic, QSize px) {
  if (!pic || !pic->src || pic->src->bytes.isEmpty()) {
    return {};
  }
  px = px.boundedTo(QSize(limits::PICTURE_MAX_DRAW_PX, limits::PICTURE_MAX_DRAW_PX))
           .expandedTo(QSize(1, 1));
  return cache().image(pic, px);
}

} // namespace tessaro
