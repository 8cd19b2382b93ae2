// Large arrays that are filled once, all of them: their first touch is most of their cost, and
// huge pages make it a few faults instead of one every 4 KiB.
#pragma once

#include <cstddef>
#include <vector>

namespace tessaro {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// when they are first touched. Only for memory that is about to be written all through: a huge
// page is resident as a whole.
void preferHugePages(void *data, size_t bytes);

// `v` resized to `n` elements, its storage advised as above before it is written.
template <class T> void resizeForFill(std::vector<T> &v, size_t n) {
  v.reserve(n);
  preferHugePages(v.data(), n * sizeof(T));
  v.resize(n);
}

} // namespace tessaro
