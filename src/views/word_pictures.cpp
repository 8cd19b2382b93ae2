#include "views/word_pictures.h"

#include "core/limits.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <list>
#include <map>
#include <mutex>

namespace tessaro {
namespace {

bool looksLikeSvg(const PictureResource &src) {
  if (src.type == u"image/svg+xml") {
    return true;
  }
  // The declared type may be missing or differ, so the start of the data is checked too.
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
  qint64 bytes = 0;  // counted once decoded
  quint64 used = 0;  // when last asked for, to choose among the sizes decoded of one picture
};

bool ready(const std::shared_future<QImage> &f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

using Size = std::pair<int, int>;
Size sizeKey(QSize px) { return {px.width(), px.height()}; }

// Decoded pictures by content, most recently used first, under a byte budget, found through two
// indexes: by the bytes' address (no digest needed for a package's own pictures) and by digest.
// A picture is decoded once for all its uses at one drawn size, also when they are drawn at the
// same time; a smaller size is scaled from a larger one already decoded.
class Cache {
public:
  QImage image(const std::shared_ptr<const PicturePiece> &pic, QSize px) {
    std::unique_lock lock(m_mutex);
    auto at = m_byAddress.find({pic->src->bytes.constData(), sizeKey(px)});
    Entries::iterator it;
    if (at != m_byAddress.end()) {
      it = at->second;
    } else {
      lock.unlock();
      const Digest digest = digestOf(pic->src->bytes);
      lock.lock();
      const auto found = m_byDigest.find({digest, sizeKey(px)});
      if (found == m_byDigest.end()) {
        return decodeFor(lock, pic, digest, px);
      }
      it = found->second;
    }
    m_entries.splice(m_entries.begin(), m_entries, it);
    it->used = ++m_clock;
    const std::shared_future<QImage> img = it->img;
    lock.unlock();
    return img.get();
  }

  // Drops every finished picture; those being decoded stay for the uses waiting for them.
  void clear() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      it = ready(it->img) ? erase(it) : std::next(it);
    }
  }

private:
  using Entries = std::list<Entry>;
  using DigestKey = std::pair<Digest, Size>;

  // Decodes `pic` at `px` (or scales it from a larger decoded size) with the lock let go, others
  // asking for the same meanwhile waiting for it.
  QImage decodeFor(std::unique_lock<std::mutex> &lock,
                   const std::shared_ptr<const PicturePiece> &pic,
                   const Digest &digest, QSize px) {
    // The most recently used of the larger sizes decoded.
    QImage larger;
    quint64 latest = 0;
    for (auto it = m_byDigest.lower_bound({digest, {INT_MIN, INT_MIN}});
         it != m_byDigest.end() && it->first.first == digest; ++it) {
      const Entry &e = *it->second;
      if (e.used >= latest && ready(e.img) && e.px.width() >= px.width() &&
          e.px.height() >= px.height() && !e.img.get().isNull()) {
        larger = e.img.get();
        latest = e.used;
      }
    }
    std::promise<QImage> promise;
    m_entries.push_front({pic, digest, px, promise.get_future().share(), 0, ++m_clock});
    m_byAddress[{pic->src->bytes.constData(), sizeKey(px)}] = m_entries.begin();
    m_byDigest[{digest, sizeKey(px)}] = m_entries.begin();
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
    const auto done = m_byDigest.find({digest, sizeKey(px)});
    if (done != m_byDigest.end()) {
      done->second->bytes = img.sizeInBytes();
      m_bytes += done->second->bytes;
    }
    // The oldest finished pictures go first; one still being decoded is waited for by its users.
    // Pictures that gave nothing count too, so that zooming about leaves no trail of them.
    const auto over = [&] {
      return m_bytes > limits::PICTURE_CACHE_BYTES || m_entries.size() > MAX_ENTRIES;
    };
    for (auto it = m_entries.end(); over() && it != m_entries.begin();) {
      --it;
      if (it != m_entries.begin() && ready(it->img)) {
        it = erase(it);
      }
    }
    return img;
  }

  void forget(const Digest &digest, QSize px) {
    const auto it = m_byDigest.find({digest, sizeKey(px)});
    if (it != m_byDigest.end()) {
      erase(it->second);
    }
  }

  Entries::iterator erase(Entries::iterator it) {
    m_byAddress.erase({it->pic->src->bytes.constData(), sizeKey(it->px)});
    m_byDigest.erase({it->digest, sizeKey(it->px)});
    m_bytes -= it->bytes;
    return m_entries.erase(it);
  }

  static constexpr size_t MAX_ENTRIES = 1024;
  std::mutex m_mutex;
  Entries m_entries;
  std::map<std::pair<const char *, Size>, Entries::iterator> m_byAddress;
  std::map<DigestKey, Entries::iterator> m_byDigest;
  qint64 m_bytes = 0;
  quint64 m_clock = 0;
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

void clearPictureCache() { cache().clear(); }

} // namespace tessaro
