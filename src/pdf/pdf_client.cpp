#include "pdf/pdf_client.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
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

QString helperPath() {
  QString dir;
  if (QCoreApplication::instance()) {
    dir = QCoreApplication::applicationDirPath();
  } else {
    dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    dir = QFileInfo(dir).absolutePath();
  }
  return dir + QStringLiteral("/tessaro-pdf");
}

UserError damaged() {
  return UserError(tx(QStringLiteral("This PDF can’t be opened: the file may be damaged.")));
}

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
    const int rc = posix_spawn(&m_pid, path.constData(), &actions, nullptr, argv, environ);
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

  // The reply frame; nothing when the helper died, broke the protocol or ran out of time.
  std::optional<QByteArray> exchange(const QByteArray &frame, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!writeFrame(m_fd, frame, deadline)) {
      return std::nullopt;
    }
    return readFrame(m_fd, deadline);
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

private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<HelperProcess>> m_idle;
};

HelperPool &pool() {
  static HelperPool p;
  return p;
}

// One request on a helper taken from the pool. A helper that dies or does not answer is killed,
// a fresh one takes its place in the pool and the request fails with the damaged-file message.
PdfMessage exchange(std::unique_ptr<HelperProcess> &helper, PdfRequest kind,
                    const QByteArray &payload, int timeoutMs) {
  const auto reply =
      helper->exchange(encodeMessage({static_cast<quint8>(kind), payload}), timeoutMs);
  const auto message = reply ? decodeMessage(*reply) : std::nullopt;
  if (!message) {
    qCWarning(lcClient) << "PDF helper crashed or timed out; it is replaced";
    helper.reset();
    try {
      pool().giveBack(std::make_unique<HelperProcess>());
    } catch (const std::exception &e) {
      qCWarning(lcClient) << e.what();
    }
    throw damaged();
  }
  return *message;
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
  case PdfStatus::Failed:
  case PdfStatus::Unknown:
    break;
  }
  throw std::runtime_error(std::string(what) + " failed: " + reply.payload.toStdString());
}

quint64 newDocumentName() {
  static std::atomic<quint64> next{0};
  return ++next;
}

} // namespace

PdfMessage askPdfHelper(PdfRequest kind, const QByteArray &payload, int timeoutMs) {
  auto helper = pool().take();
  PdfMessage reply = exchange(helper, kind, payload, timeoutMs);
  pool().giveBack(std::move(helper));
  return reply;
}

DocumentModel loadPdf(const QByteArray &bytes) {
  const quint64 doc = newDocumentName();
  auto helper = pool().take();
  const PdfMessage reply = exchange(helper, PdfRequest::Load, encodeLoadRequest({doc, bytes}),
                                    limits::PDF_HELPER_TIMEOUT_MS);
  if (reply.code == static_cast<quint8>(PdfStatus::Ok)) {
    helper->remember(doc);
  }
  pool().giveBack(std::move(helper));
  checkStatus(reply, "PDF reading");
  return decodePdfModel(reply.payload, bytes, doc);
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
  DrawRequest request{pdf.doc, page, scale, {}};
  auto helper = pool().take(pdf.doc);
  if (!helper->holds(pdf.doc)) {
    request.bytes = pdf.bytes;
  }
  PdfMessage reply =
      exchange(helper, PdfRequest::Draw, encodeDrawRequest(request), limits::PDF_HELPER_TIMEOUT_MS);
  if (reply.code == static_cast<quint8>(PdfStatus::Unknown)) {
    request.bytes = pdf.bytes;
    reply = exchange(helper, PdfRequest::Draw, encodeDrawRequest(request),
                     limits::PDF_HELPER_TIMEOUT_MS);
  }
  if (reply.code == static_cast<quint8>(PdfStatus::Ok)) {
    helper->remember(pdf.doc);
  }
  pool().giveBack(std::move(helper));
  checkStatus(reply, "PDF page drawing");
  return decodePixels(reply.payload);
}

} // namespace tessaro
