/*
 * Extracts what a picture element says about its image, for DrawingML (blip) and VML (imagedata)
 * alike. readPicture first needs an image reference with a relationship id, then a size, taken
 * from the extent or else from the VML style through vmlLength. Position and description are added
 * only once both are known, so the caller gets a usable picture or nothing.
 */
#include "word/docx_pictures.h"

#include "word/xml_access.h"

#include <charconv>
#include <cstring>

namespace tessaro {

namespace {

constexpr double EMU_PER_POINT = 12700;

bool isDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 914400 EMU give 72 points. A missing or unreadable value gives 0, which the size check in
// readPicture then rejects.
double emuPoints(pugi::xml_attribute a) { return num(a).value_or(0) / EMU_PER_POINT; }

std::optional<AnchorPosition> anchorPosition(pugi::xml_node pos) {
  if (!pos) {
    return std::nullopt;
  }
  AnchorPosition out;
  out.rel = qs(pos.attribute("relativeFrom").value());
  if (pugi::xml_node off = kid(pos, "posOffset")) {
    out.off = num(off.child_value()).value_or(0) / EMU_PER_POINT;
  }
  if (pugi::xml_node align = kid(pos, "align")) {
    out.align = qs(align.child_value());
  }
  return out;
}

// The first descendant of el with that local name outside the shape's text boxes, whose
// pictures are read with the box's paragraphs.
pugi::xml_node firstOutsideBoxes(pugi::xml_node el, std::string_view local) {
  const std::vector<pugi::xml_node> found = outermostNamed(el, local, {"txbxContent"});
  return found.empty() ? pugi::xml_node() : found.front();
}

} // namespace

double vmlLength(std::string_view style, std::string_view name) {
  for (size_t at = style.find(name); at != std::string_view::npos; at = style.find(name, at + 1)) {
    size_t i = at + name.size();
    // The name must be followed directly by a colon, so the "width" inside "mso-width-percent:50"
    // is passed over and the search goes on.
    if (i >= style.size() || style[i] != ':') {
      continue;
    }
    ++i;
    while (i < style.size() && isBlank(style[i])) {
      ++i;
    }
    const size_t numStart = i;
    while (i < style.size() && isDigitOrPoint(style[i])) {
      ++i;
    }
    // A value that does not begin with a digit or point, such as "auto", is no length; a later
    // occurrence may still give one.
    if (i == numStart) {
      continue;
    }
    double value = 0;
    // from_chars works on a bare character range and ignores the locale. If it cannot read the
    // number, `value` stays 0.
    std::from_chars(style.data() + numStart, style.data() + i, value);
    const size_t unitStart = i;
    while (i < style.size() && isAsciiLetter(style[i])) {
      ++i;
    }
    // No unit, and the relative ones (em, %), which have no fixed size here, read as points.
    return value * pointsPerUnit(style.substr(unitStart, i - unitStart)).value_or(1);
  }
  return 0;
}

std::optional<PictureRef> readPicture(pugi::xml_node el) {
  pugi::xml_node ref = firstOutsideBoxes(el, "blip");
  if (!ref) {
    ref = firstOutsideBoxes(el, "imagedata");
  }
  if (!ref) {
    return std::nullopt;
  }
  // DrawingML names the embedded data in r:embed, VML in r:id.
  pugi::xml_attribute id = ra(ref, "embed");
  if (!id) {
    id = ra(ref, "id");
  }
  if (!id) {
    return std::nullopt;
  }
  PictureRef out;
  out.rid = qs(id.value());
  if (pugi::xml_node extent = firstNamed(el, "extent")) {
    out.w = emuPoints(extent.attribute("cx"));
    out.h = emuPoints(extent.attribute("cy"));
  } else if (pugi::xml_node shape = firstNamed(el, "shape")) {
    const std::string_view style = shape.attribute("style").value();
    out.w = vmlLength(style, "width");
    out.h = vmlLength(style, "height");
  }
  // Written as a negated test so that a size that is not a number fails as well.
  if (!(out.w > 1 && out.h > 1)) {
    return std::nullopt;
  }
  if (pugi::xml_node anchor = firstNamed(el, "anchor")) {
    PictureAnchor a;
    a.h = anchorPosition(kid(anchor, "positionH"));
    a.v = anchorPosition(kid(anchor, "positionV"));
    a.behind = std::strcmp(anchor.attribute("behindDoc").value(), "1") == 0;
    out.anchor = a;
  }
  out.alt = qs(firstNamed(el, "docPr").attribute("descr").value());
  return out;
}

} // namespace tessaro
