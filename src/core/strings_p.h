#pragma once

#include <span>

namespace tessaro {

struct CatalogueEntry {
  const char16_t *source;
  const char16_t *shown;
};

extern const std::span<const CatalogueEntry> CATALOGUE;

} // namespace tessaro
