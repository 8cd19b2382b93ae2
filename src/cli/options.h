// The arguments of one command: flags, options with a value (`--opt value` or `--opt=value`) and
// the files. A mistake is a UserError that says what is wrong and points to --help.
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tessaro::cli {

// " Vedi tessaro-cli --help.": the end of every message about the arguments.
extern const QString SEE_HELP;

struct OptionSpec {
  QStringList flags;  // options without a value, such as "--json"
  QStringList valued; // options that take one value, such as "--left-mode"
};

struct Arguments {
  QSet<QString> flags;
  QHash<QString, QString> values; // the last one given wins
  QStringList files;              // everything that is not an option, in order; all after "--"

  bool has(const QString &flag) const { return flags.contains(flag); }
  std::optional<QString> value(const QString &option) const;
  // The value of `option` when it is one of `allowed`, `fallback` when it is not given.
  QString choice(const QString &option, const QStringList &allowed, const QString &fallback) const;
};

Arguments parseArguments(const QStringList &args, const OptionSpec &spec);

// `spec` with the options of recognising scans: --ocr and --ocr-lang LANGUAGES.
OptionSpec withOcr(OptionSpec spec);
// The languages to recognise scans in when --ocr is given: --ocr-lang's, ita+eng unless given.
// Nothing without --ocr; a UserError for --ocr-lang alone or languages that are not names.
std::optional<QString> ocrLanguages(const Arguments &a);

} // namespace tessaro::cli
