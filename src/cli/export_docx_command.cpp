// `tessaro-cli export-docx ORIGINAL NEW OUT.docx`: the new version as Word with every text
// difference as a tracked revision, as the window's download makes it.
#include "cli/commands.h"

#include "cli/readers.h"
#include "core/run.h"
#include "core/strings.h"
#include "export/word_export.h"

#include <array>
#include <cstdio>

namespace tessaro::cli {
namespace {

struct ExportOptions {
  std::array<QString, 3> files; // original, new version, output
  std::array<QString, 2> modes{QStringLiteral("accept"), QStringLiteral("accept")};
};

ExportOptions parseOptions(const QStringList &args) {
  ExportOptions o;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (takeModeOption(args, i, o.modes)) {
      continue;
    }
    const QString &a = args[i];
    if (a.startsWith(u"--")) {
      throw UserError(QStringLiteral("Opzione sconosciuta: %1").arg(a));
    } else {
      files << a;
    }
  }
  if (files.size() != 3) {
    throw UserError(QStringLiteral(
        "Servono tre file: tessaro-cli export-docx ORIGINALE NUOVO USCITA.docx."));
  }
  o.files = {files[0], files[1], files[2]};
  return o;
}

int fail(std::exception_ptr e, const QString &general) {
  std::fprintf(stderr, "%s\n", failureText(e, general).text.toUtf8().constData());
  return EXIT_USER_ERROR;
}

} // namespace

int exportDocxCommand(const QStringList &args) {
  const ExportOptions o = parseOptions(args);
  const SideReaders readers = cliReaders();
  std::array<Side, 2> sides;
  ComparisonResult result;
  try {
    for (size_t i = 0; i < 2; ++i) {
      sides[i] = readSide(fileRef(o.files[i]), readers);
      if (sides[i].kind == u"docx") {
        sides[i].mode = o.modes[i];
      }
    }
    result = compareSides(sides, readers);
  } catch (...) {
    return fail(std::current_exception(),
                QStringLiteral("Something went wrong while reading the files."));
  }
  try {
    saveDownload(o.files[2], wordWithRevisions(sides[0], sides[1], result.hunks));
  } catch (...) {
    return fail(std::current_exception(), QStringLiteral("The Word file couldn’t be prepared."));
  }
  return EXIT_SAME;
}

} // namespace tessaro::cli
