/*
 * Sets up the document readers for the command line and carries a comparison from two paths to a
 * result. cliReaders wraps the standard readers; compareFiles then reads both sides, gives Word
 * sides their revision view, orders the sides by date if asked, and compares them. Progress and
 * notes leave through the request's callbacks, which may be empty, and failures leave as
 * exceptions.
 */
#include "cli/readers.h"

#include "core/strings.h"
#include "pdf/pdf_client.h"
#include "readers/readers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace tessaro::cli {
namespace {

const QString PDF_HELPER = QStringLiteral("tessaro-pdf");

// Without its helper no PDF can be read; say which program is missing, and where.
void requirePdfHelper() {
  const QString dir = QCoreApplication::applicationDirPath();
  if (!QFileInfo(QDir(dir).filePath(PDF_HELPER)).isExecutable()) {
    throw UserError(
        tx(QStringLiteral("The PDF reader “{name}” is missing from {dir}: it is installed "
                          "together with Tessaro."),
           {{QStringLiteral("name"), PDF_HELPER}, {QStringLiteral("dir"), dir}}));
  }
}

} // namespace

SideReaders cliReaders(const std::optional<QString> &ocrLangs) {
  SideReaders readers = standardReaders();
  readers.acceptText = true;
  // The standard loader is copied into the lambda before the field is overwritten, so the check
  // runs in front of it. It runs when a PDF is loaded, not at setup, so comparing two Word files
  // works without the helper.
  readers.loadPdf = [load = readers.loadPdf](const QByteArray &bytes) {
    requirePdfHelper();
    return load(bytes);
  };
  if (ocrLangs) {
    readers.recogniseScans = true;
    readers.recognisePdf = [langs = *ocrLangs](const QByteArray &bytes,
                                               const std::function<bool(int, int)> &told) {
      requirePdfHelper();
      return recognisePdf(bytes, langs, told);
    };
  }
  return readers;
}

ComparedFiles compareFiles(const CompareRequest &request) {
  SideReaders readers = cliReaders(request.ocrLangs);
  const auto step = [&](const QString &text) {
    if (request.onStep) {
      request.onStep(tx(text));
    }
  };
  if (request.ocrLangs) {
    readers.recognising = [&](const FileRef &file, int done, int total) {
      if (request.onStep) {
        request.onStep(file.name + QStringLiteral(": ") +
                       recognisingText(done, total));
      }
      return true;
    };
  }
  step(QStringLiteral("Reading the documents…"));
  ComparedFiles c;
  try {
    c.sides = readSides(localFile(request.left), localFile(request.right), readers);
  } catch (const ScanRefused &e) {
    // The advice names a command-line option, so it is added here to the reader's own message; the
    // file is kept.
    throw FileError(e.file(),
                    e.message() + u' ' + tx(QStringLiteral("Use --ocr to recognise its text.")),
                    true);
  }
  // Modes are set before orderByDate can exchange the sides, so each stays with its file: a left
  // file read with its revisions rejected that proves to be the newer one moves to the right still
  // rejected.
  for (size_t i = 0; i < 2; ++i) {
    if (c.sides[i].kind == DocKind::Docx) {
      c.sides[i].mode = request.modes[i];
    }
  }
  if (request.byDate) {
    const std::optional<DateSwap> swap = orderByDate(c.sides, readers);
    if (swap && request.onNote) {
      request.onNote(swapNoteForTerminal(*swap));
    }
  }
  step(QStringLiteral("Looking for changes…"));
  c.result = compareSides(c.sides, readers);
  return c;
}

OutputTarget outputFor(const QString &out, const QString &left, const QString &right) {
  OutputTarget target{out, {}, {left, right}};
  checkOutputTarget(target);
  return target;
}

void printMessage(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool stderrWatched() { return isatty(fileno(stderr)) != 0; }

} // namespace tessaro::cli
