/*
 * Looks a text up in a hash built from the catalogue, then fills its {name} placeholders in one
 * left-to-right pass. The number, date and size formatters work apart from that hash. The hash and
 * the locales are function-local statics, built on first use and only read afterwards.
 */
#include "core/strings.h"

#include "core/strings_p.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace tessaro {
namespace {

const QHash<QString, QString> &strings() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    t.reserve(static_cast<qsizetype>(CATALOGUE.size()));
    for (const CatalogueEntry &e : CATALOGUE) {
      t.insert(QString::fromUtf16(e.source), QString::fromUtf16(e.shown));
    }
    return t;
  }();
  return table;
}

bool isPlaceholderChar(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

// Null means no such name, which keeps an empty value distinct; of duplicate names the first wins.
const QString *valueOf(const TxValues &values, QStringView name) {
  for (const auto &[key, value] : values) {
    if (key == name) {
      return &value;
    }
  }
  return nullptr;
}

} // namespace

QString tx(const QString &source, const TxValues &values) {
  const QString shown = strings().value(source, source);
  if (values.empty()) {
    return shown;
  }
  QString out;
  out.reserve(shown.size());
  qsizetype i = 0;
  while (i < shown.size()) {
    if (shown[i] == u'{') {
      qsizetype j = i + 1;
      while (j < shown.size() && isPlaceholderChar(shown[j])) {
        ++j;
      }
      // An empty "{}" or an unclosed brace fails here and stays literal. For "{n} file" with n =
      // "3", j stops at 2, "3" is appended and i moves to 3.
      if (j > i + 1 && j < shown.size() && shown[j] == u'}') {
        if (const QString *v = valueOf(values, QStringView(shown).sliced(i + 1, j - i - 1))) {
          out += *v;
          i = j + 1;
          continue;
        }
      }
    }
    out += shown[i];
    ++i;
  }
  return out;
}

QString fmtDate(const QDateTime &when, bool withTime) {
  static const QLocale locale(LOCALE);
  const QDateTime local = when.toLocalTime();
  return locale.toString(local, withTime ? QStringLiteral("d MMM yyyy, HH:mm")
                                          : QStringLiteral("d MMM yyyy"));
}

QString fmtCount(qint64 value) {
  static const QLocale locale(LOCALE);
  return locale.toString(value);
}

QString fmtOneDecimal(double value) {
  QString s = QString::number(value, 'f', 1);
  // QString::number writes a point and no group separators whatever the locale, so only the
  // decimal point is replaced.
  s.replace(u'.', DECIMAL);
  return s;
}

QString fmtSize(qint64 bytes) {
  // Exactly 1,000,000 bytes still gives "1000 KB".
  if (bytes > 1'000'000) {
    return fmtOneDecimal(static_cast<double>(bytes) / 1e6) + QStringLiteral(" MB");
  }
  const auto kb = static_cast<qint64>(std::llround(static_cast<double>(bytes) / 1000.0));
  return QString::number(std::max<qint64>(1, kb)) + QStringLiteral(" KB");
}

} // namespace tessaro
