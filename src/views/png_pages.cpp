#include "views/png_pages.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <stdexcept>

namespace tessaro {
namespace {

// Qt maps a PNG quality of 80 to zlib level 1, the fastest that still compresses: a page drawn
// at 96 dpi is encoded several times faster than at the default level, and its file is a little
// larger.
constexpr int PNG_QUALITY = 80;
constexpr size_t PAGES_QUEUED_PER_ENCODER = 2;

} // namespace

QByteArray encodePagePng(const QImage &image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  writer.setQuality(PNG_QUALITY);
  if (!writer.write(image)) {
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
