// Cutting a linear text into words and single symbols, each with the key that is compared.
#pragma once

#include "core/records.h"

#include <QString>
#include <QStringView>

namespace tessaro {

// White space as the comparison sees it; never part of a token.
bool isTokenSpace(char32_t c);

// The normalised key of one token: typographic quotes, dashes and compatibility forms folded.
QString normTok(QStringView token);

// Scans `text` once and emits every token in order, offsets in UTF-16 code units.
TokenList tokenize(const QString &text);

} // namespace tessaro
