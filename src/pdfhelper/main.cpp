// tessaro-pdf: opens, reads and draws PDF files for the application, so that a file that crashes
// or stalls MuPDF takes down only this process. Started by the client with `--serve FD`.
#include "pdfhelper/pdf_service.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>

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
  // Never outlive the client.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  return tessaro::servePdfRequests(fd);
}
