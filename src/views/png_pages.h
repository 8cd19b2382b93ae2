// Page images written as PNG files on threads of their own, so that the next pages are drawn while
// the last ones are encoded. The files are checked images, not archives: they are compressed
// lightly, which costs little in size on pages that are mostly paper and most of the time.
#pragma once

#include "core/output_file.h"

#include <QByteArray>
#include <QImage>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro {

// `image` as a lightly compressed PNG file, of one grey channel where no pixel has colour (the
// same pixels, a third of the bytes); throws std::runtime_error when it cannot be encoded.
QByteArray encodePagePng(const QImage &image);

class PngPageWriter {
public:
  // `encoders` threads (at least one). At most a few pages per thread wait to be encoded: drawing
  // waits for the encoders rather than filling memory with pages.
  explicit PngPageWriter(int encoders);
  // Waits for the pages still queued, dropping any failure: call finish() to hear of it.
  ~PngPageWriter();
  PngPageWriter(const PngPageWriter &) = delete;
  PngPageWriter &operator=(const PngPageWriter &) = delete;

  // Queues `image` to be encoded and saved at `target`, waiting while the queue is full. Safe to
  // call from several threads. Throws the first failure of an earlier page, if there was one.
  void write(QImage image, OutputTarget target);
  // Waits until every queued page is written; throws the first failure, if there was one.
  void finish();

private:
  struct Job {
    QImage image;
    OutputTarget target;
  };
  void encodeLoop();
  void throwFailure();

  const size_t m_capacity;
  std::mutex m_mutex;
  std::condition_variable m_queued, m_freed;
  std::deque<Job> m_jobs;
  int m_busy = 0;
  bool m_stopping = false;
  std::exception_ptr m_failure;
  std::vector<std::thread> m_threads;
};

} // namespace tessaro
