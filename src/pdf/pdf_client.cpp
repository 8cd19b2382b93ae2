#include "pdf/pdf_client.h"

#include "core/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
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

private:
  pid_t m_pid = 0;
  int m_fd = -1;
};

class HelperPool {
public:
  std::unique_ptr<HelperProcess> take() {
    {
      std::lock_guard lock(m_mutex);
      if (!m_idle.empty()) {
        auto h = std::move(m_idle.back());
        m_idle.pop_back();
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

} // namespace

PdfMessage askPdfHelper(PdfRequest kind, const QByteArray &payload, int timeoutMs) {
  auto helper = pool().take();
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
  pool().giveBack(std::move(helper));
  return *message;
}

DocumentModel loadPdf(const QByteArray &bytes) {
  const PdfMessage reply = askPdfHelper(PdfRequest::Load, bytes);
  switch (static_cast<PdfStatus>(reply.code)) {
  case PdfStatus::Ok:
    return decodePdfModel(reply.payload, bytes);
  case PdfStatus::Password:
    throw UserError(tx(QStringLiteral("The PDF is password protected.")));
  case PdfStatus::Damaged:
    throw damaged();
  case PdfStatus::Failed:
    break;
  }
  throw std::runtime_error("PDF reading failed: " + reply.payload.toStdString());
}

} // namespace tessaro
