// PDF date strings ("D:YYYYMMDDHHmmSSOHH'mm'") as found in document information and signatures.
#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace tessaro {

// The moment a PDF date string names; nothing when it does not begin with a four-digit year.
// Missing or out-of-range parts take their defaults (January, the 1st, midnight, UTC).
std::optional<QDateTime> readPdfDate(QStringView text);

} // namespace tessaro
