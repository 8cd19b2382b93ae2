// The pixel size a picture's header declares, read without decoding it: PNG, JPEG, GIF, BMP and
// WebP. Used to refuse a picture that would take minutes and gigabytes to decode before anyone
// decodes it.
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace tessaro {

struct PixelSize {
  int64_t w = 0, h = 0;
  int64_t pixels() const { return w * h; }
};

// Nothing for a format it does not know or a header cut short.
std::optional<PixelSize> declaredPixelSize(QByteArrayView bytes);

} // namespace tessaro
