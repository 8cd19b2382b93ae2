/*
 * Sorts an argument list into flags, valued options and files in one left-to-right pass, checking
 * each option name against the spec. The first mistake leaves by exception through refuse, so a
 * caller never sees a half-read result.
 */
#include "core/command_line.h"

#include "core/records.h"

namespace tessaro {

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
    refuse(QStringLiteral("%1 vuole %2, non «%3».")
               .arg(option, allowed.join(QStringLiteral(" o ")), *v));
  }
  return *v;
}

void Arguments::refuse(const QString &text) const { throw UserError(text + seeHelp); }

Arguments parseArguments(const QStringList &args, const OptionSpec &spec, const QString &seeHelp) {
  Arguments out;
  // Set before the loop, since refuse() reads it for mistakes found while parsing.
  out.seeHelp = seeHelp;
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
    // Only the first '=' splits: "--opt=a=b" gives the value "a=b", and "--opt=" an empty one that
    // still counts as given.
    const qsizetype eq = a.indexOf(u'=');
    const QString name = eq < 0 ? a : a.left(eq);
    if (spec.flags.contains(name)) {
      if (eq >= 0) {
        out.refuse(QStringLiteral("%1 non vuole un valore.").arg(name));
      }
      out.flags.insert(name);
    } else if (spec.valued.contains(name)) {
      // A separate value may start with one dash but not two: "--opt --json" is refused, and such
      // a value needs the '=' form.
      if (eq >= 0) {
        out.values.insert(name, a.mid(eq + 1));
      } else if (i + 1 < args.size() && !args[i + 1].startsWith(u"--")) {
        out.values.insert(name, args[++i]);
      } else {
        out.refuse(QStringLiteral("%1 vuole un valore.").arg(name));
      }
    } else {
      out.refuse(QStringLiteral("Opzione sconosciuta: %1.").arg(name));
    }
  }
  return out;
}

} // namespace tessaro
