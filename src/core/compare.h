// Turning two token lists into segments, hunks (moves included) and the share of common text.
#pragma once

#include "core/records.h"

namespace tessaro {

ComparisonResult compare(const TokenList &a, const TokenList &b);
inline ComparisonResult compare(const DocumentModel &a, const DocumentModel &b) {
  return compare(a.tk, b.tk);
}

} // namespace tessaro
