// Cutting a linear text into words and single symbols, each with the key that is compared.
#pragma once

#include "core/records.h"

#include <QString>
#include <QStringView>

#include <span>

namespace tessaro {

// White space as the comparison sees it; never part of a token.
bool isTokenSpace(char32_t c);

// Whether `c` is a mark (Mn, Mc, Me) that belongs to the letter or symbol before it: Indic vowel
// signs, viramas and nukta, decomposed accents, variation selectors.
bool isCombiningMark(char32_t c);

// The normalised key of one token: typographic quotes, dashes and compatibility forms folded.
QString normTok(QStringView token);

// Scans `text` once and emits every token in order, offsets in UTF-16 code units. Text inside a
// PageNumber range gives no token; no token crosses the edge of a range, and the tokens inside
// Label ranges are listed in `labels`. Ranges are taken in order; a range that starts before the
// previous one ends is cut to what follows it.
TokenList tokenize(const QString &text, std::span<const RoleRange> roles = {});

// Adds `key` to the list's distinct keys, hashed as the tokenizer hashes them; returns its index.
// For lists that must keep some tokens apart from every token of the other side.
int32_t appendKey(TokenList &tk, QStringView key);

} // namespace tessaro
