// tessaro-cli: the comparison pipeline without the window, for scripts, batch jobs and tests.
#include "cli/commands.h"

#include "core/records.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

const char *const USAGE = R"(Uso: tessaro-cli COMANDO ...

Comandi:
  compare SINISTRA DESTRA [--json]
      Confronta due documenti (.docx, .pdf o .txt in UTF-8) e stampa le differenze.
  dump FILE [--json]
      Stampa ciò che Tessaro legge da un documento.

Codici di uscita: 0 nessuna differenza, 1 differenze trovate, 2 errore nei file o
negli argomenti, 3 errore interno.
)";

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tessaro-cli"));
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
    std::fputs(USAGE, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? tessaro::cli::EXIT_USER_ERROR : tessaro::cli::EXIT_SAME;
  }
  const QString command = args.takeFirst();
  try {
    if (command == u"compare") {
      return tessaro::cli::compareCommand(args);
    }
    if (command == u"dump") {
      return tessaro::cli::dumpCommand(args);
    }
    std::fprintf(stderr, "Comando sconosciuto: %s\n\n%s", qPrintable(command), USAGE);
    return tessaro::cli::EXIT_USER_ERROR;
  } catch (const tessaro::UserError &e) {
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return tessaro::cli::EXIT_USER_ERROR;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "Errore interno: %s\n", e.what());
    return tessaro::cli::EXIT_INTERNAL;
  }
}
