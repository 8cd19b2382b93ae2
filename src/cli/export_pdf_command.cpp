// tessaro-cli exportPdf: the comparison as PDF.
#include "cli/commands.h"

#include "core/records.h"

namespace tessaro::cli {

int exportPdfCommand(const QStringList &) {
  throw UserError(QStringLiteral("Questo comando non è ancora disponibile."));
}

} // namespace tessaro::cli
