// The arguments of a program's command line: flags, options with a value (`--opt value` or
// `--opt=value`) and the files. A mistake is a UserError that says what is wrong and ends with
// where the program's help is, so that every program of the suite reads its line alike.
#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tessaro {

struct OptionSpec {
  QStringList flags;  // options without a value, such as "--json"
  QStringList valued; // options that take one value, such as "--left-mode"
};

struct Arguments {
  QSet<QString> flags;
  QHash<QString, QString> values; // the last one given wins
  QStringList files;              // everything that is not an option, in order; all after "--"
  QString seeHelp;                // the end of every message about the arguments

  bool has(const QString &flag) const { return flags.contains(flag); }
  std::optional<QString> value(const QString &option) const;
  // The value of `option` when it is one of `allowed`, `fallback` when it is not given.
  QString choice(const QString &option, const QStringList &allowed, const QString &fallback) const;
  // A UserError about the arguments: `text` and the pointer to the help.
  [[noreturn]] void refuse(const QString &text) const;
};

// Reads `args` by `spec`; `seeHelp` (" Vedi tessaro --help.") ends every message of a mistake.
Arguments parseArguments(const QStringList &args, const OptionSpec &spec, const QString &seeHelp);

} // namespace tessaro
