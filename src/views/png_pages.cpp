#include "views/png_pages.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>
#include <vector>

namespace tessaro {
namespace {

// zlib's fastest level and no row filter: on pages that are mostly paper the filters save a few
// per cent of the file and cost a third of the time.
constexpr int PNG_ZLIB_LEVEL = 1;
constexpr size_t PAGES_QUEUED_PER_ENCODER = 2;

enum class PngColour { Grey, Rgb, Rgba };

int channels(PngColour colour) {
  switch (colour) {
  case PngColour::Grey:
    return 1;
  case PngColour::Rgb:
    return 3;
  case PngColour::Rgba:
    return 4;
  }
  return 4;
}

int pngColourType(PngColour colour) {
  switch (colour) {
  case PngColour::Grey:
    return PNG_COLOR_TYPE_GRAY;
  case PngColour::Rgb:
    return PNG_COLOR_TYPE_RGB;
  case PngColour::Rgba:
    return PNG_COLOR_TYPE_RGB_ALPHA;
  }
  return PNG_COLOR_TYPE_RGB_ALPHA;
}

// Whether every pixel of an RGB32 image has three equal channels: a page of black text on white
// paper is then written as one grey channel, a third of the bytes to compress.
bool allGrey(const QImage &rgb32) {
  for (int y = 0; y < rgb32.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(rgb32.constScanLine(y));
    for (int x = 0; x < rgb32.width(); ++x) {
      const QRgb p = line[x];
      if (((p >> 16) & 0xff) != (p & 0xff) || ((p >> 8) & 0xff) != (p & 0xff)) {
        return false;
      }
    }
  }
  return true;
}

// Line `y` of an RGB32 or ARGB32 image as PNG samples.
void packRow(const QImage &image, int y, PngColour colour, png_bytep out) {
  const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
  const int width = image.width();
  for (int x = 0; x < width; ++x) {
    const QRgb p = line[x];
    switch (colour) {
    case PngColour::Grey:
      *out++ = static_cast<png_byte>(qBlue(p));
      break;
    case PngColour::Rgb:
      *out++ = static_cast<png_byte>(qRed(p));
      *out++ = static_cast<png_byte>(qGreen(p));
      *out++ = static_cast<png_byte>(qBlue(p));
      break;
    case PngColour::Rgba:
      *out++ = static_cast<png_byte>(qRed(p));
      *out++ = static_cast<png_byte>(qGreen(p));
      *out++ = static_cast<png_byte>(qBlue(p));
      *out++ = static_cast<png_byte>(qAlpha(p));
      break;
    }
  }
}

void appendBytes(png_structp png, png_bytep data, size_t length) {
  bool appended = true;
  try {
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
  } catch (...) {
    appended = false;
  }
  if (!appended) {
    png_error(png, "out of memory");
  }
}

void flushNothing(png_structp) {}

[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports a failure by a long jump back here, so nothing with a destructor lives in this
// frame. `row` has room for one line of samples.
bool writePng(png_structp png, png_infop info, const QImage &image, PngColour colour,
              png_bytep row) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, pngColourType(colour),
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, PNG_ZLIB_LEVEL);
  png_write_info(png, info);
  for (int y = 0; y < image.height(); ++y) {
    packRow(image, y, colour, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

struct PngWriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
};

} // namespace

QByteArray encodePagePng(const QImage &page) {
  if (page.isNull()) {
    throw std::runtime_error("a page could not be encoded as PNG");
  }
  const bool alpha = page.hasAlphaChannel();
  const QImage image =
      page.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const PngColour colour = alpha ? PngColour::Rgba : allGrey(image) ? PngColour::Grey
                                                                    : PngColour::Rgb;
  std::vector<png_byte> row(static_cast<size_t>(image.width()) *
                            static_cast<size_t>(channels(colour)));
  QByteArray png;
  PngWriteStruct s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
  s.info = s.png ? png_create_info_struct(s.png) : nullptr;
  if (!s.info) {
    throw std::runtime_error("a page could not be encoded as PNG");
  }
  png_set_write_fn(s.png, &png, appendBytes, flushNothing);
  if (!writePng(s.png, s.info, image, colour, row.data())) {
    throw std::runtime_error("a page could not be encoded as PNG");
  }
  return png;
}

PngPageWriter::PngPageWriter(int encoders)
    : m_capacity(PAGES_QUEUED_PER_ENCODER * static_cast<size_t>(std::max(1, encoders))) {
  for (int i = 0; i < std::max(1, encoders); ++i) {
    m_threads.emplace_back([this] { encodeLoop(); });
  }
}

PngPageWriter::~PngPageWriter() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_queued.notify_all();
  for (std::thread &t : m_threads) {
    t.join();
  }
}

void PngPageWriter::throwFailure() {
  if (m_failure) {
    std::rethrow_exception(m_failure);
  }
}

void PngPageWriter::write(QImage image, OutputTarget target) {
  std::unique_lock lock(m_mutex);
  m_freed.wait(lock, [this] { return m_jobs.size() < m_capacity || m_failure; });
  throwFailure();
  m_jobs.push_back({std::move(image), std::move(target)});
  lock.unlock();
  m_queued.notify_one();
}

void PngPageWriter::finish() {
  std::unique_lock lock(m_mutex);
  m_freed.wait(lock, [this] { return (m_jobs.empty() && m_busy == 0) || m_failure; });
  throwFailure();
}

void PngPageWriter::encodeLoop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_queued.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
    if (m_jobs.empty()) {
      return; // stopping, and nothing left
    }
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_busy;
    lock.unlock();
    std::exception_ptr failure;
    try {
      saveOutputFile(job.target, encodePagePng(job.image));
    } catch (...) {
      failure = std::current_exception();
    }
    job = {};
    lock.lock();
    --m_busy;
    if (failure && !m_failure) {
      m_failure = failure;
      m_jobs.clear(); // the render has failed: the pages still queued are not wanted
    }
    m_freed.notify_all();
  }
}

} // namespace tessaro
