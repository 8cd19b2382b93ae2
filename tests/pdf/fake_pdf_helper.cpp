// A stand-in for tessaro-pdf that misbehaves as TESSARO_FAKE_HELPER_MODE says, so that the client
// can be tested against helpers that die, hang or send bad replies. Every start appends a line to
// TESSARO_FAKE_HELPER_LOG, and every request read another; "die-once" dies on the first start and
// becomes the real helper (TESSARO_REAL_HELPER) on the next.
#include "pdf/pdf_model.h"
#include "pdf/pdf_wire.h"

#include <QFile>
#include <QtEndian>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

using namespace tessaro;

void note(const char *line) {
  QFile log(QString::fromLocal8Bit(qgetenv("TESSARO_FAKE_HELPER_LOG")));
  if (log.open(QIODevice::Append)) {
    log.write(line);
  }
}

int startsSoFar() {
  QFile log(QString::fromLocal8Bit(qgetenv("TESSARO_FAKE_HELPER_LOG")));
  const int before =
      log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count("start")) : 0;
  note("start\n");
  return before;
}

void sendRaw(int fd, quint64 declared, const QByteArray &bytes) {
  const quint64 le = qToLittleEndian(declared);
  [[maybe_unused]] ssize_t n = write(fd, &le, sizeof le);
  n = write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A model that decodes field by field but whose maps point past its runs.
QByteArray modelWithBadIndex() {
  DocumentModel m;
  m.kind = DocKind::Pdf;
  m.text = QStringLiteral("ab\n");
  auto c = std::make_shared<PdfContent>();
  c->pages = {{100, 100}};
  c->cItem = {0, 5, -1};
  c->cIdx = {0, 1, -1};
  c->items.push_back(TextRun{0, 1, 1, 1, 1, 1, 1, {1, 2, 3}});
  m.pdf = c;
  return encodePdfModel(m);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    return 2;
  }
  const int fd = std::atoi(argv[2]);
  const QByteArray mode = qgetenv("TESSARO_FAKE_HELPER_MODE");
  const int before = startsSoFar();
  if (mode == "die-once" && before > 0) {
    const QByteArray real = qgetenv("TESSARO_REAL_HELPER");
    execv(real.constData(), argv);
    return 1;
  }
  if (!readFrame(fd)) {
    return 0;
  }
  note("request\n");
  const auto ok = static_cast<char>(PdfStatus::Ok);
  if (mode == "hang") {
    std::this_thread::sleep_for(std::chrono::seconds(30));
  } else if (mode == "truncated") {
    sendRaw(fd, 100, QByteArray(10, ok));
  } else if (mode == "oversized") {
    sendRaw(fd, quint64(1) << 40, QByteArray(1, ok));
  } else if (mode == "garbage") {
    writeMessage(fd, {static_cast<quint8>(PdfStatus::Ok), "garbage"});
  } else if (mode == "bad-index") {
    writeMessage(fd, {static_cast<quint8>(PdfStatus::Ok), modelWithBadIndex()});
  } else if (mode == "empty-frame") {
    writeFrame(fd, {});
  } else if (mode == "progress" || mode == "stalled-progress") {
    // Pieces of work 150 ms apart, 900 ms in all, then a reply the client tells from a timeout;
    // stalled, the same piece again and again.
    for (int piece = 1; piece <= 6; ++piece) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      const int done = mode == "progress" ? piece : 1;
      writeMessage(fd, {static_cast<quint8>(PdfStatus::Progress), encodeOcrProgress({done, 6})});
    }
    writeMessage(fd, {static_cast<quint8>(PdfStatus::Password), {}});
  }
  // "die", "die-once" and every mode above: the helper goes away.
  return 1;
}
