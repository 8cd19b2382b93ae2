#include "pdf/pdf_date.h"

#include <QTimeZone>

namespace tessaro {
namespace {

// Reads `count` digits at `pos`; -1 when they are not all there.
int digits(QStringView text, qsizetype &pos, int count) {
  if (pos + count > text.size()) {
    return -1;
  }
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = text[pos + i];
    if (c < u'0' || c > u'9') {
      return -1;
    }
    value = value * 10 + (c.unicode() - u'0');
  }
  pos += count;
  return value;
}

int partOr(QStringView text, qsizetype &pos, int lo, int hi, int fallback) {
  const int v = digits(text, pos, 2);
  return v >= lo && v <= hi ? v : fallback;
}

} // namespace

std::optional<QDateTime> readPdfDate(QStringView text) {
  text = text.trimmed();
  qsizetype pos = text.startsWith(u"D:") ? 2 : 0;
  const int year = digits(text, pos, 4);
  if (year < 0) {
    return std::nullopt;
  }
  const int month = partOr(text, pos, 1, 12, 1);
  const int day = partOr(text, pos, 1, 31, 1);
  const qsizetype timeAt = pos;
  const int hour = partOr(text, pos, 0, 23, 0);
  const bool hasTime = pos > timeAt;
  const int minute = partOr(text, pos, 0, 59, 0);
  const int second = partOr(text, pos, 0, 59, 0);
  int offsetMin = 0;
  const bool hasZone =
      pos < text.size() && (text[pos] == u'+' || text[pos] == u'-' || text[pos] == u'Z');
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    const int sign = text[pos] == u'-' ? -1 : 1;
    ++pos;
    const int oh = partOr(text, pos, 0, 23, 0);
    if (pos < text.size() && text[pos] == u'\'') {
      ++pos;
    }
    const int om = partOr(text, pos, 0, 59, 0);
    offsetMin = sign * (oh * 60 + om);
  }
  QDate date(year, month, 1);
  // A day past the month's end rolls over, as a calendar computation would.
  date = date.addDays(day - 1);
  if (!date.isValid()) {
    return std::nullopt;
  }
  // As in a Word file's dates: a time without a zone is the computer's local time, a date
  // alone is midnight UTC.
  if (hasTime && !hasZone) {
    const QDateTime local(date, QTime(hour, minute, second), Qt::LocalTime);
    if (local.isValid()) {
      return local.toUTC();
    }
  }
  QDateTime utc(date, QTime(hour, minute, second), QTimeZone::utc());
  return utc.addSecs(-static_cast<qint64>(offsetMin) * 60);
}

} // namespace tessaro
