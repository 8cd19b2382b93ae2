// `tessaro-cli dump FILE`: what Tessaro reads from one document, as JSON.
#include "cli/commands.h"

#include "cli/dump_docx_model.h"
#include "cli/dump_docx_package.h"
#include "cli/dump_pdf.h"
#include "cli/json_writer.h"
#include "cli/options.h"
#include "cli/readers.h"
#include "word/docx_model.h"
#include "word/docx_package.h"

#include <cstdio>

namespace tessaro::cli {
namespace {

std::string docxJson(const Side &side, RevisionMode mode, bool blocks) {
  JsonWriter out;
  out.beginObject().field("kind", "docx").field("mode", revisionModeName(mode));
  writePackageJson(out, *side.src);
  writeModelJson(out, buildDocxModel(*side.src, mode), blocks);
  out.endObject();
  return out.str();
}

} // namespace

int dumpCommand(const QStringList &args) {
  // JSON is the only form; --json is accepted for symmetry with compare.
  const Arguments a = parseArguments(
      args, withOcr({{QStringLiteral("--json"), QStringLiteral("--blocks")}, {QStringLiteral("--mode")}}));
  if (a.files.size() != 1) {
    throw UserError(QStringLiteral("Serve un file: tessaro-cli dump FILE --json.") + SEE_HELP);
  }
  const QString accept = revisionModeName(RevisionMode::Accept);
  const RevisionMode mode =
      revisionModeFromName(a.choice(QStringLiteral("--mode"),
                                    {accept, revisionModeName(RevisionMode::Reject)}, accept))
          .value_or(RevisionMode::Accept);
  // The same reading as a comparison's, so a file is refused here exactly as it is there.
  SideReaders readers = cliReaders(ocrLanguages(a));
  readers.acceptText = false;
  const Side side = readSide(localFile(a.files[0]), readers);
  const std::string json = side.kind == DocKind::Docx
                               ? docxJson(side, mode, a.has(QStringLiteral("--blocks")))
                               : pdfModelJson(side.model);
  std::fputs(json.c_str(), stdout);
  std::fputc('\n', stdout);
  return EXIT_SAME;
}

} // namespace tessaro::cli
