// Dates as Word packages store them (docProps/core.xml): ISO 8601 in the W3C profile.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tessaro {

// YYYY, YYYY-MM, YYYY-MM-DD (midnight UTC), or a date with Thh:mm[:ss[.s]] and an optional zone
// (Z or ±hh:mm; without one the time is local). The result is in UTC; absent for anything else.
std::optional<QDateTime> readIsoDate(const QString &text);

} // namespace tessaro
