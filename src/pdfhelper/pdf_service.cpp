#include "pdfhelper/pdf_service.h"

#include "core/limits.h"
#include "pdfhelper/page_embed.h"
#include "pdfhelper/pdf_document.h"
#include "pdfhelper/ocr_reader.h"
#include "pdfhelper/pdf_reader.h"
#include "pdfhelper/scanned_pages.h"

#include <chrono>
#include <exception>
#include <list>
#include <memory>
#include <mutex>

namespace tessaro {
namespace {

PdfMessage status(PdfStatus s, QByteArray payload = {}) {
  return PdfMessage{static_cast<quint8>(s), std::move(payload)};
}

// The documents this helper keeps open by the names the client gave them, most recent first, so
// that pages are drawn again and again without reopening the file.
class OpenDocuments {
public:
  std::shared_ptr<PdfDocument> find(quint64 doc) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
      if (it->first == doc) {
        m_docs.splice(m_docs.begin(), m_docs, it);
        return it->second;
      }
    }
    return nullptr;
  }

  // Opens `bytes`; keeps the document under `doc` unless that is 0. Throws PdfOpenError.
  std::shared_ptr<PdfDocument> open(quint64 doc, const QByteArray &bytes) {
    auto opened = std::make_shared<PdfDocument>(bytes);
    if (doc != 0) {
      std::lock_guard lock(m_mutex);
      std::erase_if(m_docs, [&](const auto &d) { return d.first == doc; });
      m_docs.emplace_front(doc, opened);
      if (m_docs.size() > static_cast<size_t>(limits::PDF_HELPER_OPEN_DOCUMENTS)) {
        m_docs.pop_back();
      }
    }
    return opened;
  }

private:
  std::mutex m_mutex;
  std::list<std::pair<quint64, std::shared_ptr<PdfDocument>>> m_docs;
};

// Never destroyed: at exit the threads' MuPDF contexts are gone before static objects, and a
// document closed then would use a dropped context. The process's end frees it all.
OpenDocuments &openDocuments() {
  static auto *docs = new OpenDocuments;
  return *docs;
}

// Tells the client how far a long request has come: its watchdog restarts at each report, so
// reports go at least as often as pieces finish, and at most a few times a second. Called from
// several threads and inside MuPDF calls, it never throws; a client that has gone is noticed at
// the reply.
class ProgressReport {
public:
  explicit ProgressReport(const std::function<void(const PdfMessage &)> &send) : m_send(send) {}

  void operator()(int done, int total) noexcept {
    if (!m_send) {
      return;
    }
    try {
      std::lock_guard lock(m_mutex);
      const auto now = std::chrono::steady_clock::now();
      if (done < total && now - m_last < INTERVAL) {
        return;
      }
      m_last = now;
      m_send(status(PdfStatus::Progress, encodeOcrProgress({done, total})));
    } catch (...) {
    }
  }

private:
  static constexpr std::chrono::milliseconds INTERVAL{250};
  const std::function<void(const PdfMessage &)> &m_send;
  std::mutex m_mutex;
  std::chrono::steady_clock::time_point m_last{};
};

PdfMessage load(const QByteArray &payload, ProgressReport &progress) {
  const auto request = decodeLoadRequest(payload);
  if (!request) {
    return status(PdfStatus::Failed, "malformed load request");
  }
  const auto doc = openDocuments().open(request->doc, request->bytes);
  return status(PdfStatus::Ok,
                encodePdfModel(readPdf(*doc, {}, [&](int done, int total) {
                  progress(done, total);
                })));
}

PdfMessage recognise(const QByteArray &payload, ProgressReport &progress) {
  const auto request = decodeRecogniseRequest(payload);
  if (!request) {
    return status(PdfStatus::Failed, "malformed recognise request");
  }
  const auto doc = openDocuments().open(request->doc, request->bytes);
  OcrTask task{request->langs, [&](int done, int total) { progress(done, total); }};
  try {
    return status(PdfStatus::Ok, encodePdfModel(readPdf(*doc, [&](ReadPages &read) {
                    recogniseScannedPages(*doc, read, task);
                  })));
  } catch (const OcrLanguageMissing &e) {
    return status(PdfStatus::NoLanguage, e.language().toUtf8());
  }
}

PdfMessage draw(const QByteArray &payload) {
  const auto request = decodeDrawRequest(payload);
  if (!request) {
    return status(PdfStatus::Failed, "malformed draw request");
  }
  auto doc = request->bytes.isEmpty() ? openDocuments().find(request->doc)
                                      : openDocuments().open(request->doc, request->bytes);
  if (!doc) {
    return status(PdfStatus::Unknown);
  }
  const auto list = doc->displayList(request->page);
  return status(PdfStatus::Ok, encodePixels(drawPageList(*list, request->scale)));
}

} // namespace

PdfMessage answerPdfRequest(const PdfMessage &request,
                            const std::function<void(const PdfMessage &)> &progress) {
  ProgressReport report(progress);
  try {
    switch (static_cast<PdfRequest>(request.code)) {
    case PdfRequest::Load:
      return load(request.payload, report);
    case PdfRequest::Draw:
      return draw(request.payload);
    case PdfRequest::Embed:
      return status(PdfStatus::Ok, embedPages(request.payload, [&](int done, int total) {
                      report(done, total);
                    }));
    case PdfRequest::Recognise:
      return recognise(request.payload, report);
    }
    return status(PdfStatus::Failed, "unknown request");
  } catch (const PdfOpenError &e) {
    return status(e.status());
  } catch (const std::exception &e) {
    return status(PdfStatus::Failed, e.what());
  }
}

int servePdfRequests(int fd) {
  while (auto frame = readFrame(fd)) {
    const auto request = decodeMessage(std::move(*frame));
    // Progress comes from the working threads, one at a time; a client that has gone is noticed
    // at the reply.
    const auto progress = [fd](const PdfMessage &m) { writeMessage(fd, m); };
    const PdfMessage reply = request ? answerPdfRequest(*request, progress)
                                     : status(PdfStatus::Failed, "empty request");
    if (!writeMessage(fd, reply)) {
      return 1;
    }
  }
  return 0;
}

} // namespace tessaro
