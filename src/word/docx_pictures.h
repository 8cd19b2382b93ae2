// What a picture element of a run (w:drawing, w:pict, w:object) says about what it draws: the
// picture (which relationship holds its data, its size in points, its description), the text box
// it may hold instead, and where either floats.
#pragma once

#include "word/float_anchor.h"

#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <string_view>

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

// Where the object of a drawing, pict or object element floats (a wp:anchor, or a VML shape
// positioned absolutely); absent for an inline one.
std::optional<PictureAnchor> readAnchor(pugi::xml_node el);

// The shape of the one text box of a drawing or pict element that floats; absent for inline
// ones and for shapes without a box or a size.
std::optional<FrameShape> readFrameShape(pugi::xml_node el);

// Whether the drawing or pict element draws a rectangle shape (DrawingML's preset "rect" or a
// VML rect) rather than a picture, a chart or another geometry.
bool plainRectangle(pugi::xml_node el);

// One length of a VML style attribute ("width:2in;height:36pt") in points; 0 when missing.
double vmlLength(std::string_view style, std::string_view name);

} // namespace tessaro
