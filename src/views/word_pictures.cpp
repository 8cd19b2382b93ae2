#include "views/word_pictures.h"

#include "core/limits.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <list>
#include <mutex>
#include <optional>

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
  // Decode no larger than drawn: a declared size of millions of pixels is never allocated.
  if (!natural.isValid() || natural.width() > px.width() || natural.height() > px.height()) {
    reader.setScaledSize(px);
  }
  return reader.read();
}

// Every use of one picture shares its bytes (implicitly shared), so their address is the
// picture's identity: it is decoded once per drawn size however often the document shows it.
struct Entry {
  std::shared_ptr<const PicturePiece> pic; // keeps the bytes, and so the key, alive while cached
  QSize px;
  QImage img;
};

class Cache {
public:
  std::optional<QImage> find(const PicturePiece &pic, QSize px) {
    const std::lock_guard lock(m_mutex);
    const char *bytes = pic.src->bytes.constData();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->pic->src->bytes.constData() == bytes && it->px == px) {
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().img;
      }
    }
    return std::nullopt;
  }
  void put(Entry e) {
    const std::lock_guard lock(m_mutex);
    m_bytes += e.img.sizeInBytes();
    m_entries.push_front(std::move(e));
    while (m_bytes > limits::PICTURE_CACHE_BYTES && m_entries.size() > 1) {
      m_bytes -= m_entries.back().img.sizeInBytes();
      m_entries.pop_back();
    }
  }

private:
  std::mutex m_mutex;
  std::list<Entry> m_entries; // most recently used first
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
  if (auto hit = cache().find(*pic, px)) {
    return *hit;
  }
  QImage img =
      looksLikeSvg(*pic->src) ? decodeSvg(pic->src->bytes, px) : decodeRaster(pic->src->bytes, px);
  cache().put({pic, px, img});
  return img;
}

} // namespace tessaro
