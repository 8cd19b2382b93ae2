#include "cli/readers.h"

#include "core/strings.h"
#include "readers/readers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

SideReaders cliReaders() {
  SideReaders readers = standardReaders();
  readers.acceptText = true;
  readers.loadPdf = [load = readers.loadPdf](const QByteArray &bytes) {
    requirePdfHelper();
    return load(bytes);
  };
  return readers;
}

ComparedFiles compareFiles(const CompareRequest &request) {
  const SideReaders readers = cliReaders();
  const auto step = [&](const QString &text) {
    if (request.onStep) {
      request.onStep(tx(text));
    }
  };
  step(QStringLiteral("Reading the documents…"));
  ComparedFiles c{readSides(localFile(request.left), localFile(request.right), readers), {}};
  for (size_t i = 0; i < 2; ++i) {
    if (c.sides[i].kind == u"docx") {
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

} // namespace tessaro::cli
