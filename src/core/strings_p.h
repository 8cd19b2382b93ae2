/*
 * Declares a constant table of UTF-16 text pairs, its length fixed by CATALOGUE_SIZE.
 */
#pragma once

#include <array>
#include <cstddef>

namespace tessaro {

struct CatalogueEntry {
  const char16_t *source;
  const char16_t *shown;
};

inline constexpr std::size_t CATALOGUE_SIZE = 127;
extern const std::array<CatalogueEntry, CATALOGUE_SIZE> CATALOGUE;

} // namespace tessaro
