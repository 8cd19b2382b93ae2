// `tessaro-cli compare LEFT RIGHT`: the same reading and comparing as the window's, reported on
// the terminal or as one JSON object.
#include "cli/commands.h"

#include "cli/compare_report.h"
#include "cli/options.h"
#include "cli/readers.h"
#include "core/run.h"

namespace tessaro::cli {
namespace {

struct CompareOptions {
  QString left, right;
  bool json = false;
  bool byDate = false;
  std::array<RevisionMode, 2> modes;
  std::optional<QString> ocr;
};

CompareOptions parseOptions(const QStringList &args) {
  const Arguments a = parseArguments(
      args, withOcr({{QStringLiteral("--json"), QStringLiteral("--by-date")}, MODE_OPTIONS}));
  if (a.files.size() != 2) {
    throw UserError(QStringLiteral("Servono due file: tessaro-cli compare ORIGINALE NUOVO.") +
                    SEE_HELP);
  }
  CompareOptions o;
  o.left = a.files[0];
  o.right = a.files[1];
  o.json = a.has(QStringLiteral("--json"));
  o.byDate = a.has(QStringLiteral("--by-date"));
  o.modes = sideModes(a);
  o.ocr = ocrLanguages(a);
  return o;
}

} // namespace

int compareCommand(const QStringList &args) {
  const CompareOptions o = parseOptions(args);
  // Progress is for someone watching; notes are for every reader of stderr.
  const ComparedFiles c = compareFiles({o.left, o.right, o.modes, o.byDate,
                                        stderrWatched() ? printMessage : nullptr, printMessage,
                                        o.ocr});
  const std::array<Side, 2> &sides = c.sides;
  const ComparisonResult &r = c.result;
  const SideReaders readers = cliReaders();
  if (o.json) {
    writeJson(sides, r, readers);
  } else {
    writeHuman(sides, r);
  }
  return r.hunks.empty() && r.notes.empty() ? EXIT_SAME : EXIT_DIFFERENT;
}

} // namespace tessaro::cli
