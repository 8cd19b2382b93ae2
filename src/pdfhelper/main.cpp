// tessaro-pdf: opens, reads and draws PDF files for the application, so that a file that crashes
// or stalls MuPDF takes down only this process. Started by the client with `--serve FD`.
#include "pdfhelper/pdf_service.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) {
    std::fprintf(stderr, "usage: tessaro-pdf --serve FD\n");
    return 2;
  }
  bool ok = false;
  const int fd = QByteArray(argv[2]).toInt(&ok);
  if (!ok || fd < 0) {
    std::fprintf(stderr, "tessaro-pdf: bad descriptor\n");
    return 2;
  }
  // Never outlive the client, even while MuPDF is busy. A parent-death signal would follow the
  // client's thread that started us, and clients start helpers from worker threads that end long
  // before the client: watch for the client process itself to go (we are then reparented).
  const pid_t client = getppid();
  std::thread([client] {
    while (getppid() == client) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    _exit(0);
  }).detach();
  return tessaro::servePdfRequests(fd);
}
