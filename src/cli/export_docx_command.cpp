// tessaro-cli exportDocx: the new version as Word with tracked changes.
#include "cli/commands.h"

#include "core/records.h"

namespace tessaro::cli {

int exportDocxCommand(const QStringList &) {
  throw UserError(QStringLiteral("Questo comando non è ancora disponibile."));
}

} // namespace tessaro::cli
