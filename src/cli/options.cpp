#include "cli/options.h"

#include "cli/commands.h"

#include "core/limits.h"
#include "core/records.h"
#include "pdf/pdf_wire.h"

namespace tessaro::cli {

const QString SEE_HELP = QStringLiteral(" Vedi tessaro-cli --help.");

std::optional<QString> Arguments::value(const QString &option) const {
  const auto it = values.find(option);
  return it == values.end() ? std::nullopt : std::optional<QString>(*it);
}

QString Arguments::choice(const QString &option, const QStringList &allowed,
                          const QString &fallback) const {
  const std::optional<QString> v = value(option);
  if (!v) {
    return fallback;
  }
  if (!allowed.contains(*v)) {
    throw UserError(QStringLiteral("%1 vuole %2, non «%3».")
                        .arg(option, allowed.join(QStringLiteral(" o ")), *v) +
                    SEE_HELP);
  }
  return *v;
}

Arguments parseArguments(const QStringList &args, const OptionSpec &spec) {
  Arguments out;
  bool onlyFiles = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    // "-" alone is a file name; so is everything after "--".
    if (onlyFiles || !a.startsWith(u'-') || a == u"-") {
      out.files << a;
      continue;
    }
    if (a == u"--") {
      onlyFiles = true;
      continue;
    }
    const qsizetype eq = a.indexOf(u'=');
    const QString name = eq < 0 ? a : a.left(eq);
    if (spec.flags.contains(name)) {
      if (eq >= 0) {
        throw UserError(QStringLiteral("%1 non vuole un valore.").arg(name) + SEE_HELP);
      }
      out.flags.insert(name);
    } else if (spec.valued.contains(name)) {
      if (eq >= 0) {
        out.values.insert(name, a.mid(eq + 1));
      } else if (i + 1 < args.size() && !args[i + 1].startsWith(u"--")) {
        out.values.insert(name, args[++i]);
      } else {
        throw UserError(QStringLiteral("%1 vuole un valore.").arg(name) + SEE_HELP);
      }
    } else {
      throw UserError(QStringLiteral("Opzione sconosciuta: %1.").arg(name) + SEE_HELP);
    }
  }
  return out;
}

OptionSpec withOcr(OptionSpec spec) {
  spec.flags << QStringLiteral("--ocr");
  spec.valued << QStringLiteral("--ocr-lang");
  return spec;
}

std::optional<QString> ocrLanguages(const Arguments &a) {
  const std::optional<QString> langs = a.value(QStringLiteral("--ocr-lang"));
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
  const auto mode = [&](const QString &option) {
    return revisionModeFromName(a.choice(option, modes, modes[0])).value_or(RevisionMode::Accept);
  };
  return {mode(MODE_OPTIONS[0]), mode(MODE_OPTIONS[1])};
}

} // namespace tessaro::cli
