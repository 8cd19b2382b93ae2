/*
 * Parses a date with one pattern whose nested optional groups allow a finer field only after all
 * coarser ones. QDate and QTime then reject values out of range, and the result is converted to
 * UTC.
 */
#include "word/iso_date.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace tessaro {

std::optional<QDateTime> readIsoDate(const QString &text) {
  static const QRegularExpression RE(QStringLiteral(
      R"(^(\d{4})(?:-(\d{2})(?:-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)"
      R"((Z|[+-]\d{2}:\d{2})?)?)?)?$)"));
  const QRegularExpressionMatch m = RE.match(text);
  if (!m.hasMatch()) {
    return std::nullopt;
  }
  const auto part = [&](int i, int fallback) {
    return m.capturedLength(i) ? m.captured(i).toInt() : fallback;
  };
  const QDate date(part(1, 0), part(2, 1), part(3, 1));
  if (!date.isValid()) {
    return std::nullopt;
  }
  if (!m.capturedLength(4)) {
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
  }
  // The fraction is cut or padded to milliseconds: "5" gives 500 and "1234567" gives 123.
  const int ms = m.capturedLength(7) ? m.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
  int hour = part(4, 0);
  // 24:00 is the end of the day.
  const bool endOfDay = hour == 24 && part(5, 0) == 0 && part(6, 0) == 0 && ms == 0;
  // QTime has no hour 24, so the time becomes 00:00 and a day is added further down:
  // 2024-01-31T24:00Z gives 2024-02-01T00:00Z.
  if (endOfDay) {
    hour = 0;
  }
  const QTime time(hour, part(5, 0), part(6, 0), ms);
  if (!time.isValid()) {
    return std::nullopt;
  }
  QDateTime when;
  const QString zone = m.captured(8);
  if (zone.isEmpty()) {
    when = QDateTime(date, time, Qt::LocalTime);
  } else if (zone == u"Z") {
    when = QDateTime(date, time, QTimeZone::utc());
  } else {
    const int hh = zone.mid(1, 2).toInt();
    const int mm = zone.mid(4, 2).toInt();
    if (hh > 23 || mm > 59) {
      return std::nullopt;
    }
    const int sign = zone.front() == u'-' ? -1 : 1;
    // For "-05:30" the offset is -19800 seconds, so 10:00 becomes 15:30 UTC.
    when = QDateTime(date, time, QTimeZone(sign * (hh * 3600 + mm * 60)));
  }
  if (endOfDay) {
    when = when.addDays(1);
  }
  // Also catches an offset beyond the range QTimeZone supports.
  if (!when.isValid()) {
    return std::nullopt;
  }
  return when.toUTC();
}

} // namespace tessaro
