#include "pdf/pdf_client.h"

#include "core/strings.h"
#include "pdf/ocr_cache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tessaro {
namespace {

Q_LOGGING_CATEGORY(lcClient, "tessaro.pdf.client")

constexpr int HELPER_FD = 3;   // where the helper finds its end of the socket
constexpr size_t MAX_IDLE = 2; // one per side stays ready

std::mutex g_pathMutex;
QString g_path; // empty: beside the running program

QString helperPath() {
  {
    std::lock_guard lock(g_pathMutex);
    if (!g_path.isEmpty()) {
      return g_path;
    }
  }
  QString dir;
  if (QCoreApplication::instance()) {
    dir = QCoreApplication::applicationDirPath();
  } else {
    dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    dir = QFileInfo(dir).absolutePath();
  }
  return dir + QStringLiteral("/tessaro-pdf");
}

// The helper's allocations, on a fresh process, are mostly first touches of new memory, and a
// page fault costs a great deal on a virtual machine: the heap grows in large steps on huge pages.
// MuPDF makes and drops small objects by the million while it parses content streams: each
// thread keeps more freed blocks of each size at hand. A value the user set is kept as it is.
constexpr const char *HELPER_MALLOC_TUNABLES =
    "GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432:"
    "glibc.malloc.trim_threshold=67108864:glibc.malloc.tcache_count=256";

// The helper recognises pages on threads of its own: Tesseract's OpenMP threads inside each
// would only fight over the same cores.
constexpr const char *HELPER_OPENMP_THREADS = "OMP_THREAD_LIMIT=1";

std::vector<char *> helperEnvironment() {
  std::vector<char *> env;
  bool tuned = false, threads = false;
  for (char **e = environ; *e; ++e) {
    tuned = tuned || std::strncmp(*e, "GLIBC_TUNABLES=", 15) == 0;
    threads = threads || std::strncmp(*e, "OMP_THREAD_LIMIT=", 17) == 0;
    env.push_back(*e);
  }
  if (!tuned) {
    env.push_back(const_cast<char *>(HELPER_MALLOC_TUNABLES));
  }
  if (!threads) {
    env.push_back(const_cast<char *>(HELPER_OPENMP_THREADS));
  }
  env.push_back(nullptr);
  return env;
}

UserError damaged() {
  return UserError(tx(QStringLiteral("This PDF can’t be opened: the file may be damaged.")));
}

// A helper that died, broke the protocol or sent a reply that does not decode; `timedOut` when
// it did not answer in time.
struct HelperFailed {
  bool timedOut = false;
};

// One running helper and our end of its socket.
class HelperProcess {
public:
  HelperProcess() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      throw std::runtime_error("socketpair failed");
    }
    m_fd = fds[0];
    // Keep the child's end away from the slot it is moved to, so the move clears close-on-exec.
    int child = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    if (child < 0) {
      close(m_fd);
      throw std::runtime_error("socket setup failed");
    }
    const QByteArray path = helperPath().toLocal8Bit();
    const QByteArray fdArg = QByteArray::number(HELPER_FD);
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>("--serve"),
                    const_cast<char *>(fdArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child, HELPER_FD);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::vector<char *> env = helperEnvironment();
    const int rc = posix_spawn(&m_pid, path.constData(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(child);
    if (rc != 0) {
      close(m_fd);
      throw std::runtime_error("cannot start the PDF helper " + path.toStdString());
    }
  }
  HelperProcess(const HelperProcess &) = delete;
  HelperProcess &operator=(const HelperProcess &) = delete;

  ~HelperProcess() {
    close(m_fd);
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  // The reply to one request. A long request sends Progress messages before its reply: each one
  // that tells of more work done is passed to `progress` and gives the helper `timeoutMs` more, so
  // the watchdog measures one piece of work, not the whole job. Throws HelperFailed, and Cancelled
  // when `progress` says stop.
  PdfMessage exchange(PdfRequest kind, const QByteArray &payload, int timeoutMs,
                      const HelperProgress &progress = {}) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!writeMessage(m_fd, {static_cast<quint8>(kind), payload}, deadline)) {
      throw HelperFailed{std::chrono::steady_clock::now() >= deadline};
    }
    OcrProgress last{-1, 0};
    for (;;) {
      auto frame = readFrame(m_fd, deadline);
      auto message = frame ? decodeMessage(std::move(*frame)) : std::nullopt;
      if (!message) {
        throw HelperFailed{std::chrono::steady_clock::now() >= deadline};
      }
      if (message->code != static_cast<quint8>(PdfStatus::Progress)) {
        return std::move(*message);
      }
      const auto told = decodeOcrProgress(message->payload);
      if (!told) {
        throw HelperFailed{};
      }
      // A helper repeating itself is not getting on: its time keeps running.
      if (told->done <= last.done && told->total == last.total) {
        continue;
      }
      last = *told;
      if (progress && !progress(told->done, told->total)) {
        throw Cancelled();
      }
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }
  }

  // Whether this helper was last seen holding the open document `doc`.
  bool holds(quint64 doc) const {
    return doc != 0 && std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end();
  }
  // Follows the helper's own keeping: the most recent documents, the oldest dropped first.
  void remember(quint64 doc) {
    if (doc == 0) {
      return;
    }
    std::erase(m_docs, doc);
    m_docs.push_back(doc);
    if (m_docs.size() > static_cast<size_t>(limits::PDF_HELPER_OPEN_DOCUMENTS)) {
      m_docs.erase(m_docs.begin());
    }
  }

private:
  pid_t m_pid = 0;
  int m_fd = -1;
  std::vector<quint64> m_docs;
};

class HelperPool {
public:
  // An idle helper, preferably one that holds `doc` open; a new one when none is idle.
  std::unique_ptr<HelperProcess> take(quint64 doc = 0) {
    {
      std::lock_guard lock(m_mutex);
      if (!m_idle.empty()) {
        auto it = std::find_if(m_idle.begin(), m_idle.end(),
                               [&](const auto &h) { return h->holds(doc); });
        if (it == m_idle.end()) {
          it = std::prev(m_idle.end());
        }
        auto h = std::move(*it);
        m_idle.erase(it);
        return h;
      }
    }
    return std::make_unique<HelperProcess>();
  }

  void giveBack(std::unique_ptr<HelperProcess> h) {
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < MAX_IDLE) {
      m_idle.push_back(std::move(h));
    }
  }

  void clear() {
    std::lock_guard lock(m_mutex);
    m_idle.clear();
  }

private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<HelperProcess>> m_idle;
};

HelperPool &pool() {
  static HelperPool p;
  return p;
}

// Runs `ask` on a helper from the pool (preferably one holding `doc`) and gives the helper back.
// A helper that fails (HelperFailed) is killed and `ask` runs again on a fresh one, up to
// PDF_HELPER_ATTEMPTS helpers; one that ran out of time is not given a second go, as the watchdog
// has already waited its full time. The last failure is the damaged-file UserError.
template <typename Ask> auto withHelper(quint64 doc, Ask ask) {
  for (int attempt = 1;; ++attempt) {
    auto helper = attempt == 1 ? pool().take(doc) : std::make_unique<HelperProcess>();
    try {
      auto result = ask(*helper);
      pool().giveBack(std::move(helper));
      return result;
    } catch (const Cancelled &) {
      helper.reset(); // it is still at work on the request
      throw;
    } catch (const HelperFailed &f) {
      qCInfo(lcClient) << "PDF helper" << (f.timedOut ? "timed out" : "failed") << "on attempt"
                          << attempt;
      helper.reset();
      if (f.timedOut || attempt >= limits::PDF_HELPER_ATTEMPTS) {
        try {
          pool().giveBack(std::make_unique<HelperProcess>());
        } catch (const std::exception &e) {
          qCWarning(lcClient) << e.what();
        }
        throw damaged();
      }
    } catch (...) {
      pool().giveBack(std::move(helper)); // the helper answered; the failure is the request's
      throw;
    }
  }
}

// The user-facing failures of a reply; returns for Ok.
void checkStatus(const PdfMessage &reply, const char *what) {
  switch (static_cast<PdfStatus>(reply.code)) {
  case PdfStatus::Ok:
    return;
  case PdfStatus::Password:
    throw UserError(tx(QStringLiteral("The PDF is password protected.")));
  case PdfStatus::Damaged:
    throw damaged();
  case PdfStatus::NoLanguage:
    throw UserError(tx(QStringLiteral("The language data “{lang}” for recognising text isn’t "
                                      "installed."),
                       {{QStringLiteral("lang"), QString::fromUtf8(reply.payload)}}));
  case PdfStatus::Failed:
  case PdfStatus::Unknown:
  case PdfStatus::Progress:
    break;
  }
  throw std::runtime_error(std::string(what) + " failed: " + reply.payload.toStdString());
}

// The model in a helper's reply to reading `bytes` as `doc`; a reply that does not decode into a
// sound model is the helper's failure.
DocumentModel modelOf(HelperProcess &h, const PdfMessage &reply, const char *what,
                      const QByteArray &bytes, quint64 doc) {
  checkStatus(reply, what);
  DocumentModel model;
  try {
    model = decodePdfModel(reply.payload, bytes, doc);
  } catch (const std::runtime_error &e) {
    qCInfo(lcClient) << e.what();
    throw HelperFailed{};
  }
  h.remember(doc);
  return model;
}

quint64 newDocumentName() {
  static std::atomic<quint64> next{0};
  return ++next;
}

} // namespace

void setPdfHelperPath(const QString &path) {
  {
    std::lock_guard lock(g_pathMutex);
    g_path = path;
  }
  pool().clear();
}

PdfMessage askPdfHelper(PdfRequest kind, const QByteArray &payload, int timeoutMs,
                        const HelperProgress &progress) {
  return withHelper(
      0, [&](HelperProcess &h) { return h.exchange(kind, payload, timeoutMs, progress); });
}

DocumentModel loadPdf(const QByteArray &bytes, int timeoutMs) {
  const quint64 doc = newDocumentName();
  const QByteArray request = encodeLoadRequest({doc, bytes});
  return withHelper(0, [&](HelperProcess &h) {
    return modelOf(h, h.exchange(PdfRequest::Load, request, timeoutMs), "PDF reading", bytes, doc);
  });
}

DocumentModel recognisePdf(const QByteArray &bytes, const QString &langs,
                           const HelperProgress &progress) {
  if (!validOcrLanguages(langs)) {
    throw std::invalid_argument("OCR languages not valid");
  }
  const quint64 doc = newDocumentName();
  const OcrCacheKey key = ocrCacheKey(bytes, langs);
  if (const auto kept = cachedRecognition(key)) {
    try {
      return decodePdfModel(*kept, bytes, doc);
    } catch (const std::runtime_error &e) {
      qCInfo(lcClient) << "recognised text in the cache not used:" << e.what();
      forgetRecognition(key);
    }
  }
  const QByteArray request = encodeRecogniseRequest({doc, bytes, langs});
  return withHelper(0, [&](HelperProcess &h) {
    const PdfMessage reply = h.exchange(PdfRequest::Recognise, request,
                                        limits::PDF_HELPER_TIMEOUT_MS, progress);
    DocumentModel model = modelOf(h, reply, "PDF recognition", bytes, doc);
    // A PDF that had text throughout is read as fast again.
    if (!model.pdf->notes.scannedPages.empty()) {
      keepRecognition(key, reply.payload);
    }
    return model;
  });
}

PdfPagePixels drawPdfPage(const PdfContent &pdf, int page, double scale) {
  if (page < 0 || static_cast<size_t>(page) >= pdf.pages.size()) {
    throw std::out_of_range("no such PDF page");
  }
  const PdfPage &size = pdf.pages[static_cast<size_t>(page)];
  if (!std::isfinite(scale) || scale <= 0 ||
      (size.w * scale) * (size.h * scale) > static_cast<double>(limits::PDF_MAX_DRAW_PIXELS)) {
    throw std::out_of_range("PDF page scale out of range");
  }
  return withHelper(pdf.doc, [&](HelperProcess &h) {
    DrawRequest request{pdf.doc, page, scale, {}};
    if (!h.holds(pdf.doc)) {
      request.bytes = pdf.bytes;
    }
    const int timeout = limits::PDF_HELPER_TIMEOUT_MS;
    PdfMessage reply = h.exchange(PdfRequest::Draw, encodeDrawRequest(request), timeout);
    if (reply.code == static_cast<quint8>(PdfStatus::Unknown)) {
      request.bytes = pdf.bytes;
      reply = h.exchange(PdfRequest::Draw, encodeDrawRequest(request), timeout);
    }
    checkStatus(reply, "PDF page drawing");
    PdfPagePixels pixels;
    try {
      pixels = decodePixels(reply.payload);
    } catch (const std::runtime_error &e) {
      qCInfo(lcClient) << e.what();
      throw HelperFailed{};
    }
    h.remember(pdf.doc);
    return pixels;
  });
}

} // namespace tessaro
