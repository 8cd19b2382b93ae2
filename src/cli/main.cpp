// tessaro-cli: the comparison pipeline without the window, for scripts, batch jobs and tests.
#include "cli/commands.h"

#include "core/records.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>
#include <exception>

namespace {

// Printed on stdout when help is asked for, and on stderr when the command is missing or unknown.
// Options and exit codes are described here by hand, so a change to a command needs one here too.
const char *const USAGE = R"(Uso: tessaro-cli COMANDO ...

Comandi:
  compare ORIGINALE NUOVO [opzioni]
      Confronta due documenti (.docx, .pdf, o .txt in UTF-8) parola per parola e stampa
      la quota di testo in comune e ogni differenza, numerata, con il suo tipo.
      --json                  un solo oggetto JSON: sim, left, right, segs, hunks, notes
      --by-date               mette a destra il file più recente, come fa la finestra
                              (senza, l'ordine dato resta: prima l'originale)
      --left-mode accept|reject
      --right-mode accept|reject
                              per un file Word: confronta il testo con le revisioni
                              già presenti tutte accettate (predefinito) o tutte rifiutate
  dump FILE [--json] [--mode accept|reject] [--blocks]
      Stampa in JSON ciò che Tessaro legge da un documento .docx o .pdf; --blocks aggiunge
      i blocchi e i pezzi di testo di un file Word.
  render ORIGINALE NUOVO --out CARTELLA [--zoom Z] [--left-mode|--right-mode accept|reject]
      Disegna le pagine dei due lati con le modifiche evidenziate, come la finestra, in
      CARTELLA/left/page-0001.png, CARTELLA/right/… e CARTELLA/render.json.
  export-docx ORIGINALE NUOVO USCITA.docx [--left-mode|--right-mode accept|reject]
      Scrive la nuova versione come documento Word con ogni differenza come revisione.
  export-pdf ORIGINALE NUOVO USCITA.pdf --layout redline|both|original|new
             [--left-mode|--right-mode accept|reject]
      Scrive il confronto come PDF, in una delle quattro impaginazioni.
  --help
      Questo aiuto.

Codici di uscita: 0 nessuna differenza, 1 differenze trovate, 2 errore nei file o negli
argomenti (il messaggio è su stderr), 3 errore interno.
)";

} // namespace

// Sets up the Qt application, takes the first argument as the command and hands the rest to its
// function, whose return value becomes the exit code. Errors meant for the user and unexpected
// ones are told apart here by exception type.
int main(int argc, char **argv) {
  // Pages are laid out and drawn with Qt Gui, which needs a platform: the headless one here.
  const bool drawsPages = argc > 1 && std::strcmp(argv[1], "render") == 0;
  // A platform chosen in the environment is kept. The variable has to be set before
  // QGuiApplication is constructed, since that is when it is read.
  if (drawsPages && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Must live until main returns: the commands run inside it, and compare starts an event loop.
  const std::unique_ptr<QCoreApplication> app =
      drawsPages ? std::make_unique<QGuiApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tessaro-cli"));
  // Fixes the default locale, so it doesn't follow the settings of the machine the command runs
  // on.
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QStringList args = QCoreApplication::arguments();
  // Drops the program name, leaving the command in first place.
  args.removeFirst();
  // The terminal shows the message itself; the log keeps only unexpected failures.
  QLoggingCategory::setFilterRules(QStringLiteral("tessaro.*.info=false"));
  // Help wins wherever it stands, so "compare a b --help" compares nothing. Without arguments the
  // same text counts as an error, which keeps stdout empty for a script that forgot the command.
  if (args.isEmpty() || args.contains(u"--help"_qs) || args.contains(u"-h"_qs)) {
    std::fputs(USAGE, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? tessaro::cli::EXIT_USER_ERROR : tessaro::cli::EXIT_SAME;
  }
  // The list can't be empty after the test above. Taking the command out leaves the functions only
  // their own files and options.
  const QString command = args.takeFirst();
  try {
    if (command == u"compare") {
      // Only here does the result say whether the documents differ; dump and the two exports
      // return EXIT_SAME whenever they finish.
      return tessaro::cli::compareCommand(args);
    }
    if (command == u"dump") {
      return tessaro::cli::dumpCommand(args);
    }
    if (command == u"render") {
      return tessaro::cli::renderCommand(args);
    }
    if (command == u"export-docx") {
      return tessaro::cli::exportDocxCommand(args);
    }
    if (command == u"export-pdf") {
      return tessaro::cli::exportPdfCommand(args);
    }
    std::fprintf(stderr, "Comando sconosciuto: %s\n\n%s", qPrintable(command), USAGE);
    return tessaro::cli::EXIT_USER_ERROR;
  } catch (const tessaro::UserError &e) {
    // Wrong arguments end up here, and so do failed exports, which the export commands rethrow as
    // UserError with a message fit for the terminal.
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return tessaro::cli::EXIT_USER_ERROR;
  } catch (const std::exception &e) {
    // Any other standard exception ends with its raw text and a separate exit code, so scripts can
    // tell it from a mistake in the input.
    std::fprintf(stderr, "Errore interno: %s\n", e.what());
    return tessaro::cli::EXIT_INTERNAL;
  }
}
