// `tessaro-cli dump FILE`: what Tessaro reads from one document, as JSON.
#include "cli/commands.h"

#include "core/records.h"

namespace tessaro::cli {

int dumpCommand(const QStringList &args) {
  if (args.isEmpty()) {
    throw UserError(QStringLiteral("Serve un file: tessaro-cli dump FILE --json."));
  }
  throw UserError(QStringLiteral("Questo tipo di file non si può ancora esaminare: %1").arg(args.first()));
}

} // namespace tessaro::cli
