// tessaro-cli render: pages drawn as PNG files with their marks.
#include "cli/commands.h"

#include "core/records.h"

namespace tessaro::cli {

int renderCommand(const QStringList &) {
  throw UserError(QStringLiteral("Questo comando non è ancora disponibile."));
}

} // namespace tessaro::cli
