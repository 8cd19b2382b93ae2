// `tessaro-cli export-docx ORIGINAL NEW OUT.docx`: the new version as Word with every text
// difference as a tracked revision, as the window's download makes it.
#include "cli/commands.h"

#include "cli/options.h"
#include "cli/readers.h"
#include "core/output_file.h"
#include "core/run.h"
#include "core/strings.h"
#include "export/word_export.h"

#include <QLoggingCategory>

#include <array>
#include <exception>

namespace tessaro::cli {
namespace {

Q_LOGGING_CATEGORY(logExport, "tessaro.cli.export")

struct ExportOptions {
  std::array<QString, 3> files; // original, new version, output
  std::array<RevisionMode, 2> modes;
  std::optional<QString> ocr;
};

ExportOptions parseOptions(const QStringList &args) {
  const Arguments a = parseArguments(args, withOcr({{}, MODE_OPTIONS}));
  if (a.files.size() != 3) {
    throw UserError(
        QStringLiteral("Servono tre file: tessaro-cli export-docx ORIGINALE NUOVO USCITA.docx.") +
        SEE_HELP);
  }
  return {{a.files[0], a.files[1], a.files[2]}, sideModes(a), ocrLanguages(a)};
}

} // namespace

int exportDocxCommand(const QStringList &args) {
  const ExportOptions o = parseOptions(args);
  const OutputTarget target = outputFor(o.files[2], o.files[0], o.files[1]);
  const auto [sides, result] = compareFiles({o.files[0], o.files[1], o.modes, false, {}, {}, o.ocr});
  QByteArray docx;
  // A failed export has one message whatever the cause; the cause goes to the log.
  try {
    docx = wordWithRevisions(sides[0], sides[1], result.hunks);
  } catch (const std::exception &e) {
    qCWarning(logExport) << "export-docx failed:" << e.what();
    throw UserError(tx(QStringLiteral("The Word file couldn’t be prepared.")));
  }
  saveOutputFile(target, docx);
  return EXIT_SAME;
}

} // namespace tessaro::cli
