// What a picture element of a run (w:drawing, w:pict, w:object) says about the picture: which
// relationship holds its data, its size in points, where it floats and its description.
#pragma once

#include "word/docx_model.h"

#include <QString>

#include <pugixml.hpp>

#include <optional>

namespace tessaro {

struct PictureRef {
  QString rid; // relationship id of the picture data
  double w = 0, h = 0;
  std::optional<PictureAnchor> anchor;
  QString alt;
};

// The picture of a drawing, pict or object element; absent for shapes, text boxes, charts and
// linked-only pictures (no relationship id) and for pictures of 1 point or less across.
std::optional<PictureRef> readPicture(pugi::xml_node el);

// One length of a VML style attribute ("width:2in;height:36pt") in points; 0 when missing.
double vmlLength(std::string_view style, std::string_view name);

} // namespace tessaro
