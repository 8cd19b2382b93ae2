// The text catalogue and the locale-dependent formatting of dates and sizes. Texts composed at
// run time are written in English and shown through `tx` in the interface language.
#pragma once

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace tessaro {

inline const QString LANG = QStringLiteral("it");
inline const QString LOCALE = QStringLiteral("it-IT");
inline const QChar DECIMAL = QLatin1Char(',');

using TxValues = std::vector<std::pair<QString, QString>>;

// The shown text for an English source text, with its {placeholders} filled. A text missing from
// the catalogue is used as it is; a placeholder without a value stays; values are not rescanned.
QString tx(const QString &source, const TxValues &values = {});

// "17 dic 2026, 19:05" in local time; with `withTime` false the date part alone.
QString fmtDate(const QDateTime &when, bool withTime = true);

// A file size for the file cards: "2,4 MB" above a million bytes, else whole KB, at least 1.
QString fmtSize(qint64 bytes);

// A whole number with the interface's thousands separator ("2.000").
QString fmtCount(qint64 value);

// A number with one decimal and the interface's decimal separator ("2,4").
QString fmtOneDecimal(double value);

} // namespace tessaro
