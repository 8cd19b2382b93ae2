// Pictures of a Word package decoded for drawing: PNG, JPEG, GIF, BMP, WebP, TIFF and whatever
// else Qt's image plugins read, SVG through QtSvg. Decoded at the size they are drawn at, never
// above it, and kept in a small shared cache; a picture that cannot be decoded gives a null image.
#pragma once

#include "word/docx_model.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace tessaro {

// `pic` decoded to at most `px` device pixels (aspect kept by stretching to the box, as drawn).
// Thread-safe.
QImage pictureImage(const std::shared_ptr<const PicturePiece> &pic, QSize px);
// Lets go of every decoded picture and of the bytes the cache holds, as when the comparison that
// drew them closes; pictures being decoded finish for the uses waiting for them. Thread-safe.
void clearPictureCache();

} // namespace tessaro
