/*
 * Goes from two file names to a finished comparison: one set of readers loads both sides, Word
 * sides get their revision view, and only then does compareSides run, so that it receives the
 * sides with their modes set.
 */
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
  // The standard loader is copied into the lambda before the member is replaced. The helper is
  // looked for at each PDF load, not here, so its absence does not stop a comparison of two Word
  // files.
  readers.loadPdf = [load = readers.loadPdf](const QByteArray &bytes) {
    requirePdfHelper();
    return load(bytes);
  };
  return readers;
}

ComparedFiles compareFiles(const QString &left, const QString &right,
                           const std::array<QString, 2> &modes) {
  const SideReaders readers = cliReaders();
  // Braces evaluate in order: if neither file can be read, the left one's error is reported.
  ComparedFiles c{{readSide(localFile(left), readers), readSide(localFile(right), readers)}, {}};
  for (size_t i = 0; i < 2; ++i) {
    if (c.sides[i].kind == u"docx") {
      c.sides[i].mode = modes[i];
    }
  }
  c.result = compareSides(c.sides, readers);
  return c;
}

} // namespace tessaro::cli
