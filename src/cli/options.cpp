/*
 * Turns a command's argument list into checked values. A command widens its option table with
 * withOcr before parseArguments reads the list, then asks sideModes and ocrLanguages for the
 * settings that compareFiles takes.
 */
#include "cli/options.h"

#include "cli/commands.h"

#include "core/limits.h"
#include "core/records.h"
#include "pdf/pdf_wire.h"

namespace tessaro::cli {

const QString SEE_HELP = QStringLiteral(" Vedi tessaro-cli --help.");

Arguments parseArguments(const QStringList &args, const OptionSpec &spec) {
  return {tessaro::parseArguments(args, spec, SEE_HELP)};
}

OptionSpec withOcr(OptionSpec spec) {
  spec.flags << QStringLiteral("--ocr");
  spec.valued << QStringLiteral("--ocr-lang");
  return spec;
}

std::optional<QString> ocrLanguages(const Arguments &a) {
  const std::optional<QString> langs = a.value(QStringLiteral("--ocr-lang"));
  // A language list without --ocr is refused rather than ignored, so a user who forgot the flag
  // learns that no scan would be recognised.
  if (!a.has(QStringLiteral("--ocr"))) {
    if (langs) {
      throw UserError(QStringLiteral("--ocr-lang vale solo insieme a --ocr.") + SEE_HELP);
    }
    return std::nullopt;
  }
  if (langs && !validOcrLanguages(*langs)) {
    throw UserError(QStringLiteral("--ocr-lang vuole i codici delle lingue uniti da +, come "
                                   "ita+eng (lettere, cifre e _, al massimo %1 caratteri).")
                        .arg(limits::OCR_MAX_LANGUAGES) +
                    SEE_HELP);
  }
  return langs.value_or(DEFAULT_OCR_LANGUAGES);
}

std::array<RevisionMode, 2> sideModes(const Arguments &a) {
  const QStringList modes{revisionModeName(RevisionMode::Accept),
                          revisionModeName(RevisionMode::Reject)};
  // Accept is modes[0], the choice for an option that is absent: when only the second option says
  // reject, the result is {Accept, Reject}.
  const auto mode = [&](const QString &option) {
    return revisionModeFromName(a.choice(option, modes, modes[0])).value_or(RevisionMode::Accept);
  };
  return {mode(MODE_OPTIONS[0]), mode(MODE_OPTIONS[1])};
}

} // namespace tessaro::cli
