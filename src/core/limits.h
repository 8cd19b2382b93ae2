// Every bound that untrusted input meets, in one place. Declared sizes in files are hints, never
// allocations; these constants are what actually caps work and memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaro::limits {

// Files read: only ordinary files, and none larger than this (checked before reading)
inline constexpr int64_t INPUT_MAX_BYTES = 500'000'000;

// Comparison
inline constexpr int64_t LCS_MAX_CELLS = 6'000'000; // larger stretches stay unmatched

// ZIP archives and Word packages
inline constexpr int ZIP_MAX_ENTRIES = 65'535;
inline constexpr int64_t ZIP_MAX_ENTRY_INFLATED = 512ll << 20;  // one entry, inflated
inline constexpr int64_t ZIP_MAX_TOTAL_INFLATED = 2048ll << 20; // all entries of one archive
inline constexpr int64_t ZIP_MAX_INFLATE_OVERRUN = 1ll << 20; // past an entry's recorded size
inline constexpr int XML_MAX_DEPTH = 512;                       // element nesting
inline constexpr int STYLE_MAX_DEPTH = 20;                      // basedOn ancestors followed
inline constexpr long long ROMAN_MAX = 100'000; // larger list numbers are written in decimal
inline constexpr int TABLE_MAX_SPAN = 63;          // grid columns one table cell may cover
inline constexpr int NUM_LABEL_MAX_CHARS = 1'000;  // a list label, as a level text expands
inline constexpr int NOTE_MAX_START = 1'000'000;   // first number of footnotes or endnotes

// Word page views
inline constexpr int PAGINATE_MAX_PAGES = 2'000;   // pages examined when splitting long pages
inline constexpr int LAYOUT_MAX_TABLE_DEPTH = 32;  // tables in cells in tables; deeper ones empty
// Characters of a run without spaces before the layout gives it an invisible break opportunity
// (line breaking is quadratic in the length of an unbroken run).
inline constexpr int UNBROKEN_MAX = 1'000;
inline constexpr int64_t PICTURE_MAX_PIXELS = 50'000'000; // larger pictures show a placeholder
inline constexpr int PICTURE_MAX_DRAW_PX = 4'096;  // a decoded picture's side, in device pixels
inline constexpr int64_t PICTURE_CACHE_BYTES = 96ll << 20; // decoded pictures kept for drawing

// PDF documents
inline constexpr int PDF_MAX_PAGES = 100'000;
inline constexpr int DER_MAX_DEPTH = 64;
inline constexpr int64_t PDF_HELPER_MAX_ALLOC = 1ll << 30; // MuPDF's capped allocator
inline constexpr int PDF_MAX_SIGNATURES = 512;      // "/ByteRange" and "/FT /Sig" places read
inline constexpr int PDF_HELPER_TIMEOUT_MS = 60'000; // one request before the helper is killed
inline constexpr int64_t PDF_MAX_MESSAGE = 1ll << 30; // one message on the helper's pipe
inline constexpr int64_t PDF_MAX_DRAW_PIXELS = 1ll << 26; // one drawn page: 64 Mpx, 192 MB of RGB
inline constexpr int PDF_HELPER_OPEN_DOCUMENTS = 2; // documents a helper keeps open for drawing
inline constexpr int PDF_HELPER_DISPLAY_LISTS = 32; // page display lists kept per open document
inline constexpr int PDF_HELPER_ATTEMPTS = 2;       // a helper that dies is replaced and asked again
inline constexpr int PDF_MAX_PAGE_TREE_DEPTH = 256; // nested page tree nodes
inline constexpr int PDF_MAX_FORM_DEPTH = 32; // forms drawn in forms: deeper ones are left out
inline constexpr int PDF_HELPER_READ_THREADS = 8;   // pages read at the same time in one helper
inline constexpr int PDF_PAGE_READ_BUDGET_MS = 3'000; // one page's text; then it is left out
inline constexpr int PDF_PAGE_DRAW_BUDGET_MS = 5'000; // one page's drawing; then shown as it is
// Text collected, in UTF-16 code units and runs: per page, then per document (in page order).
inline constexpr int PDF_MAX_PAGE_TEXT_UNITS = 200'000;
inline constexpr int PDF_MAX_PAGE_RUNS = 50'000;
inline constexpr int64_t PDF_MAX_TEXT_UNITS = 6'000'000;
inline constexpr int64_t PDF_MAX_TEXT_RUNS = 500'000;
inline constexpr int PDF_MAX_ZONE_CHECK_RUNS = 5'000; // larger pages split zones by position only
// Recognising the text of scanned pages: pages are drawn at OCR_DPI unless that passes
// OCR_MAX_PIXELS (a larger page is drawn smaller); the threads of one helper together expect to
// need at most OCR_MEMORY bytes, OCR_BYTES_PER_PIXEL per pixel of a page being recognised.
inline constexpr int OCR_DPI = 300;
inline constexpr int64_t OCR_MAX_PIXELS = 40'000'000;
inline constexpr int64_t OCR_MEMORY = 1536ll << 20;
inline constexpr int OCR_BYTES_PER_PIXEL = 16;
inline constexpr int OCR_THREADS = 8;             // pages recognised at the same time in one helper
inline constexpr int OCR_PAGE_BUDGET_MS = 30'000; // one page's recognition; then it stops there
inline constexpr int OCR_MAX_PAGES = 1'000;      // pages of one document recognised; later ones not
inline constexpr int OCR_MAX_LANGUAGES = 64;      // characters of a language list such as ita+eng
inline constexpr int64_t OCR_CACHE_BYTES = 256ll << 20; // recognised models kept on disk
// Drawn PDF page images the window keeps; pages far from view are released past it.
inline constexpr int64_t PAGE_IMAGES_BUDGET = 256ll << 20;

} // namespace tessaro::limits
