/*
 * Reads what a picture element draws and where it floats, from either of two notations: DrawingML,
 * with lengths in EMU held in attributes and child elements, and VML, with lengths and positions
 * packed into a style attribute. Small parsers turn both into points and into the same anchor and
 * frame records, so callers need not know which notation was used. readAnchor decides between
 * floating and inline, and readPicture and readFrameShape build on its answer. Nothing is kept
 * between calls, and relationship ids are handed on unresolved.
 */
#include "word/docx_pictures.h"

#include "word/xml_access.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <utility>

namespace tessaro {

namespace {

constexpr double EMU_PER_POINT = 12700;

bool isDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 914400 EMU, one inch, gives 914400 / 12700 = 72 points; a missing or unreadable number gives 0.
double emuPoints(pugi::xml_attribute a) { return num(a).value_or(0) / EMU_PER_POINT; }
double emuPoints(const char *text) { return num(text).value_or(0) / EMU_PER_POINT; }

// The first descendant of el with that local name outside the shape's text boxes, whose
// pictures are read with the box's paragraphs.
pugi::xml_node firstOutsideBoxes(pugi::xml_node el, std::string_view local) {
  const std::vector<pugi::xml_node> found = outermostNamed(el, local, {"txbxContent"});
  return found.empty() ? pugi::xml_node() : found.front();
}

// The value of one property of a VML style attribute, blanks around it dropped; empty when absent.
std::string_view vmlValue(std::string_view style, std::string_view name) {
  // Takes the items between semicolons in turn and returns the first whose name matches exactly.
  // In "left:3pt; width: 2in" the name "width" gives "2in". The result is a view into `style`, so
  // it lives no longer than that text, and an empty value looks the same as an absent property.
  size_t at = 0;
  while (at < style.size()) {
    const size_t end = std::min(style.find(';', at), style.size());
    const std::string_view item = style.substr(at, end - at);
    // After the last item this lies past the end, which stops the loop.
    at = end + 1;
    const size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view key = item.substr(0, colon), value = item.substr(colon + 1);
    while (!key.empty() && isBlank(key.front())) {
      key.remove_prefix(1);
    }
    while (!key.empty() && isBlank(key.back())) {
      key.remove_suffix(1);
    }
    if (key != name) {
      continue;
    }
    while (!value.empty() && isBlank(value.front())) {
      value.remove_prefix(1);
    }
    while (!value.empty() && isBlank(value.back())) {
      value.remove_suffix(1);
    }
    return value;
  }
  return {};
}

// A length as VML writes it ("-96.45pt", "2in", "12"), in points; absent when it is none.
std::optional<double> vmlPoints(std::string_view text) {
  // Reads sign, number and unit in turn: "-96.45pt" gives -96.45 and "2in" gives 144. Text with no
  // digit or point after the optional minus, such as "auto", is no length, so callers can tell it
  // from a written 0.
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) {
    ++i;
  }
  const size_t numStart = i;
  while (i < text.size() && isDigitOrPoint(text[i])) {
    ++i;
  }
  if (i == numStart) {
    return std::nullopt;
  }
  double value = 0;
  // from_chars takes the point as decimal separator whatever the locale is.
  std::from_chars(text.data() + numStart, text.data() + i, value);
  const size_t unitStart = i;
  while (i < text.size() && isAsciiLetter(text[i])) {
    ++i;
  }
  // No unit, and the relative ones (em, %), which have no fixed size here, read as points.
  const double points = value * pointsPerUnit(text.substr(unitStart, i - unitStart)).value_or(1);
  return negative ? -points : points;
}

// The reference `rel` names in `names`; the column or the paragraph for any other.
AnchorFrom named(std::span<const std::pair<std::string_view, AnchorFrom>> names,
                 std::string_view rel, bool horizontal) {
  for (const auto &[name, from] : names) {
    if (name == rel) {
      return from;
    }
  }
  return horizontal ? AnchorFrom::Column : AnchorFrom::Paragraph;
}

// An unlisted or missing relativeFrom falls to the column or the paragraph, depending on the axis.
AnchorFrom drawingFrom(std::string_view rel, bool horizontal) {
  static constexpr std::pair<std::string_view, AnchorFrom> NAMES[] = {
      {"page", AnchorFrom::Page},
      {"margin", AnchorFrom::Margin},
      {"column", AnchorFrom::Column},
      {"character", AnchorFrom::Character},
      {"leftMargin", AnchorFrom::LeftMargin},
      {"rightMargin", AnchorFrom::RightMargin},
      {"insideMargin", AnchorFrom::InsideMargin},
      {"outsideMargin", AnchorFrom::OutsideMargin},
      {"paragraph", AnchorFrom::Paragraph},
      {"line", AnchorFrom::Line},
      {"topMargin", AnchorFrom::TopMargin},
      {"bottomMargin", AnchorFrom::BottomMargin},
  };
  return named(NAMES, rel, horizontal);
}

// Serves both axes and both notations, so left and top are one value. Inside and outside are taken
// as on a right-hand page, where inside is the left. Any other word, or none, gives no alignment.
std::optional<AnchorAlign> alignOf(std::string_view align) {
  if (align == "left" || align == "top" || align == "inside") {
    return AnchorAlign::Start;
  }
  if (align == "center") {
    return AnchorAlign::Center;
  }
  if (align == "right" || align == "bottom" || align == "outside") {
    return AnchorAlign::End;
  }
  return std::nullopt;
}

// Offset, alignment and share are read independently and handed on side by side. An offset of
// 914400 becomes 72 points, and a percentage of 50000 becomes a share of 0.5. A missing position
// element gives no position at all, which differs from an offset of 0.
std::optional<AnchorPosition> drawingPosition(pugi::xml_node pos, bool horizontal) {
  if (!pos) {
    return std::nullopt;
  }
  AnchorPosition out;
  out.from = drawingFrom(pos.attribute("relativeFrom").value(), horizontal);
  if (pugi::xml_node off = kid(pos, "posOffset")) {
    out.off = emuPoints(off.child_value());
  }
  if (pugi::xml_node align = kid(pos, "align")) {
    out.align = alignOf(align.child_value());
  }
  // wp14:pctPosHOffset and wp14:pctPosVOffset: thousandths of a percent.
  if (pugi::xml_node pct = kid(pos, horizontal ? "pctPosHOffset" : "pctPosVOffset")) {
    if (const std::optional<double> v = num(pct.child_value())) {
      out.share = *v / 100000;
    }
  }
  return out;
}

WrapSide sideOf(std::string_view text) {
  if (text == "left") {
    return WrapSide::Left;
  }
  if (text == "right") {
    return WrapSide::Right;
  }
  if (text == "largest") {
    return WrapSide::Largest;
  }
  return WrapSide::Both;
}

PictureAnchor drawingAnchor(pugi::xml_node anchor) {
  PictureAnchor a;
  // An attribute and a child element share the name simplePos: the attribute switches, the child
  // holds the point, measured from the page corner. When it is on, positionH and positionV are not
  // read.
  if (std::strcmp(anchor.attribute("simplePos").value(), "1") == 0) {
    const pugi::xml_node simple = kid(anchor, "simplePos");
    a.h = AnchorPosition{AnchorFrom::Page, emuPoints(simple.attribute("x")), {}, {}};
    a.v = AnchorPosition{AnchorFrom::Page, emuPoints(simple.attribute("y")), {}, {}};
  } else {
    a.h = drawingPosition(kid(anchor, "positionH"), true);
    a.v = drawingPosition(kid(anchor, "positionV"), false);
  }
  a.behind = std::strcmp(anchor.attribute("behindDoc").value(), "1") == 0;
  a.distT = emuPoints(anchor.attribute("distT"));
  a.distB = emuPoints(anchor.attribute("distB"));
  a.distL = emuPoints(anchor.attribute("distL"));
  a.distR = emuPoints(anchor.attribute("distR"));
  // The wrap kind is the name of a child element, so the children are searched for the first that
  // makes text wrap. wrapNone matches no branch and leaves the kind at None.
  for (pugi::xml_node c = anchor.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = localName(c);
    if (name == "wrapSquare") {
      a.wrap = WrapKind::Square;
    } else if (name == "wrapTight" || name == "wrapThrough") {
      a.wrap = WrapKind::Tight;
    } else if (name == "wrapTopAndBottom") {
      a.wrap = WrapKind::TopAndBottom;
    } else {
      continue;
    }
    a.side = sideOf(c.attribute("wrapText").value());
    break;
  }
  // An object that text wraps around is not behind the text, whatever behindDoc says.
  if (a.wrap != WrapKind::None) {
    a.behind = false;
  }
  return a;
}

// VML has its own words for the same references, such as "char" for DrawingML's "character", hence
// a second table.
AnchorFrom vmlFrom(std::string_view rel, bool horizontal) {
  static constexpr std::pair<std::string_view, AnchorFrom> NAMES[] = {
      {"page", AnchorFrom::Page},
      {"margin", AnchorFrom::Margin},
      {"char", AnchorFrom::Character},
      {"line", AnchorFrom::Line},
      {"left-margin-area", AnchorFrom::LeftMargin},
      {"right-margin-area", AnchorFrom::RightMargin},
      {"inner-margin-area", AnchorFrom::InsideMargin},
      {"outer-margin-area", AnchorFrom::OutsideMargin},
      {"top-margin-area", AnchorFrom::TopMargin},
      {"bottom-margin-area", AnchorFrom::BottomMargin},
  };
  return named(NAMES, rel, horizontal); // "text" and unset as the column and the paragraph
}

// The first VML shape under el that is positioned absolutely, outside its text boxes.
pugi::xml_node vmlFloatingShape(pugi::xml_node el) {
  // The order of names comes before document order: a floating shape is found ahead of a rect that
  // stands earlier. readAnchor, readFrameShape and plainRectangle all search through here, so they
  // speak of the same shape.
  for (const std::string_view local : {"shape", "rect", "roundrect", "oval", "group"}) {
    for (pugi::xml_node shape : outermostNamed(el, local, {"txbxContent"})) {
      if (vmlValue(shape.attribute("style").value(), "position") == "absolute") {
        return shape;
      }
    }
  }
  return {};
}

PictureAnchor vmlAnchor(pugi::xml_node shape) {
  const std::string_view style = shape.attribute("style").value();
  PictureAnchor a;
  // One reader for both axes; the flag picks the property names and the fallback reference.
  const auto position = [&](bool horizontal) {
    AnchorPosition p;
    p.from = vmlFrom(vmlValue(style, horizontal ? "mso-position-horizontal-relative"
                                                : "mso-position-vertical-relative"),
                     horizontal);
    // margin-left and margin-top come first; left and top count just when those are absent or
    // empty.
    const std::string_view off = vmlValue(style, horizontal ? "margin-left" : "margin-top");
    p.off = vmlPoints(off.empty() ? vmlValue(style, horizontal ? "left" : "top") : off)
                .value_or(0);
    p.align = alignOf(vmlValue(style, horizontal ? "mso-position-horizontal"
                                                 : "mso-position-vertical"));
    return p;
  };
  a.h = position(true);
  a.v = position(false);
  a.distT = vmlPoints(vmlValue(style, "mso-wrap-distance-top")).value_or(0);
  a.distB = vmlPoints(vmlValue(style, "mso-wrap-distance-bottom")).value_or(0);
  // The sides default to 9 points, an eighth of an inch, while top and bottom default to 0.
  a.distL = vmlPoints(vmlValue(style, "mso-wrap-distance-left")).value_or(9);
  a.distR = vmlPoints(vmlValue(style, "mso-wrap-distance-right")).value_or(9);
  if (const pugi::xml_node wrap = firstNamed(shape, "wrap")) {
    const std::string_view type = wrap.attribute("type").value();
    if (type == "square") {
      a.wrap = WrapKind::Square;
    } else if (type == "tight" || type == "through") {
      a.wrap = WrapKind::Tight;
    } else if (type == "topAndBottom") {
      a.wrap = WrapKind::TopAndBottom;
    }
    a.side = sideOf(wrap.attribute("side").value());
  }
  // A negative z-index puts the shape behind the text, but only when no text wraps around it. The
  // first character is enough to tell, as vmlValue has dropped the blanks.
  const std::string_view z = vmlValue(style, "z-index");
  a.behind = a.wrap == WrapKind::None && !z.empty() && z.front() == '-';
  return a;
}

// A colour as written in DrawingML (a:solidFill/a:srgbClr) or VML ("#83caff [3201]", "white").
std::optional<QString> drawingColor(pugi::xml_node fill) {
  // Only a direct RGB value is read, "FF0000" becoming "#FF0000"; a fill given in another way,
  // such as a theme colour, yields none.
  const pugi::xml_node rgb = kid(fill, "srgbClr");
  if (!rgb) {
    return std::nullopt;
  }
  return QLatin1Char('#') + qs(rgb.attribute("val").value());
}

std::optional<QString> vmlColor(const char *text, const char *fallback) {
  std::string_view value = *text ? text : fallback;
  // Cuts what follows the first blank: "#83caff [3201]" becomes "#83caff". A value without a blank
  // stays whole.
  value = value.substr(0, value.find(' '));
  if (value.empty()) {
    return std::nullopt;
  }
  return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

// A missing attribute reads as the empty text and so is not off: VML shapes are filled and stroked
// unless they say otherwise.
bool vmlOff(pugi::xml_attribute a) {
  const std::string_view v = a.value();
  return v == "f" || v == "false" || v == "0";
}

void drawingFrame(pugi::xml_node el, FrameShape &out) {
  if (pugi::xml_node extent = firstNamed(el, "extent")) {
    out.w = emuPoints(extent.attribute("cx"));
    out.h = emuPoints(extent.attribute("cy"));
  }
  const pugi::xml_node wsp = firstNamed(el, "wsp");
  const pugi::xml_node spPr = kid(wsp, "spPr");
  out.fill = drawingColor(kid(spPr, "solidFill"));
  // An outline needs an ln element without noFill; otherwise the colour and width keep the
  // defaults of FrameShape.
  if (const pugi::xml_node ln = kid(spPr, "ln"); ln && !kid(ln, "noFill")) {
    out.line = drawingColor(kid(ln, "solidFill"));
    out.lineW = emuPoints(ln.attribute("w"));
  }
  const pugi::xml_node body = kid(wsp, "bodyPr");
  // An inset written as 0 counts; only a missing attribute keeps the default already in `out`.
  const auto inset = [&](const char *name, double fallback) {
    const pugi::xml_attribute a = body.attribute(name);
    return a ? emuPoints(a) : fallback;
  };
  out.insL = inset("lIns", out.insL);
  out.insT = inset("tIns", out.insT);
  out.insR = inset("rIns", out.insR);
  out.insB = inset("bIns", out.insB);
  out.grows = static_cast<bool>(kid(body, "spAutoFit"));
}

void vmlFrame(pugi::xml_node shape, FrameShape &out) {
  const std::string_view style = shape.attribute("style").value();
  out.w = vmlPoints(vmlValue(style, "width")).value_or(0);
  out.h = vmlPoints(vmlValue(style, "height")).value_or(0);
  const pugi::xml_node fill = kid(shape, "fill"), stroke = kid(shape, "stroke");
  // Either the shape's own attribute or its fill child can turn the fill off; the stroke below
  // works alike.
  if (!vmlOff(shape.attribute("filled")) && !vmlOff(fill.attribute("on"))) {
    out.fill = vmlColor(shape.attribute("fillcolor").value(), "white");
  }
  if (!vmlOff(shape.attribute("stroked")) && !vmlOff(stroke.attribute("on"))) {
    const char *color = stroke.attribute("color").value();
    // The stroke child's colour goes before the shape's strokecolor, and black is used when
    // neither is given.
    out.line = vmlColor(*color ? color : shape.attribute("strokecolor").value(), "black");
    out.lineW = vmlPoints(shape.attribute("strokeweight").value()).value_or(0.75);
  }
  const pugi::xml_node box = kid(shape, "textbox");
  // The inset lists left, top, right and bottom, and an entry left empty keeps its default.
  // "7.2pt,,0" sets left to 7.2 and right to 0, and leaves top and bottom as they were.
  if (const std::string_view inset = box.attribute("inset").value(); !inset.empty()) {
    double *sides[] = {&out.insL, &out.insT, &out.insR, &out.insB};
    size_t at = 0;
    for (double *side : sides) {
      const size_t end = std::min(inset.find(',', at), inset.size());
      // Once the list has run out, `at` lies beyond the text, where substr would throw.
      if (at < inset.size()) {
        if (const std::optional<double> v = vmlPoints(inset.substr(at, end - at))) {
          *side = *v;
        }
      }
      at = end + 1;
    }
  }
  // The flag may stand in the style of the shape or in that of its textbox child.
  out.grows = vmlValue(style, "mso-fit-shape-to-text") == "t" ||
              std::string_view(box.attribute("style").value()).find("mso-fit-shape-to-text:t") !=
                  std::string_view::npos;
}

} // namespace

double vmlLength(std::string_view style, std::string_view name) {
  return vmlPoints(vmlValue(style, name)).value_or(0);
}

std::optional<PictureAnchor> readAnchor(pugi::xml_node el) {
  if (const pugi::xml_node anchor = firstOutsideBoxes(el, "anchor")) {
    return drawingAnchor(anchor);
  }
  // An inline drawing ends the search here, before any VML shape is considered.
  if (firstOutsideBoxes(el, "inline")) {
    return std::nullopt;
  }
  if (const pugi::xml_node shape = vmlFloatingShape(el)) {
    return vmlAnchor(shape);
  }
  return std::nullopt;
}

bool plainRectangle(pugi::xml_node el) {
  // When a wsp is present its geometry alone decides. A VML rect counts only if it is the floating
  // shape found, so one in the line of text gives false.
  if (const pugi::xml_node wsp = firstOutsideBoxes(el, "wsp")) {
    return std::string_view(kid(kid(wsp, "spPr"), "prstGeom").attribute("prst").value()) == "rect";
  }
  const pugi::xml_node shape = vmlFloatingShape(el);
  return shape && localName(shape) == "rect";
}

std::optional<FrameShape> readFrameShape(pugi::xml_node el) {
  const std::optional<PictureAnchor> anchor = readAnchor(el);
  if (!anchor) {
    return std::nullopt;
  }
  FrameShape out;
  out.anchor = *anchor;
  if (firstOutsideBoxes(el, "anchor")) {
    drawingFrame(el, out);
  } else {
    // The shape cannot be null: without a DrawingML anchor, readAnchor succeeds only by finding
    // this same shape.
    vmlFrame(vmlFloatingShape(el), out);
  }
  // Written as a negated "greater than", so that a NaN size is refused too; a size never given is
  // refused as 0.
  if (!(out.w > 1 && out.h > 1)) {
    return std::nullopt;
  }
  return out;
}

std::optional<PictureRef> readPicture(pugi::xml_node el) {
  // DrawingML names its picture in a blip, VML in an imagedata; the blip is preferred where both
  // stand.
  pugi::xml_node ref = firstOutsideBoxes(el, "blip");
  if (!ref) {
    ref = firstOutsideBoxes(el, "imagedata");
  }
  if (!ref) {
    return std::nullopt;
  }
  // The ids are tried in a fixed order: embed, then id, then link, so embedded data is preferred
  // to a link.
  pugi::xml_attribute id = ra(ref, "embed");
  if (!id) {
    id = ra(ref, "id");
  }
  if (!id) {
    // A linked picture is never fetched, but it keeps its place and size on the page.
    id = ra(ref, "link");
  }
  if (!id) {
    return std::nullopt;
  }
  PictureRef out;
  out.rid = qs(id.value());
  if (pugi::xml_node extent = firstNamed(el, "extent")) {
    out.w = emuPoints(extent.attribute("cx"));
    // Without an extent the size comes from the VML shape's style; with neither it stays 0 and the
    // picture is dropped below.
    out.h = emuPoints(extent.attribute("cy"));
  } else if (pugi::xml_node shape = firstNamed(el, "shape")) {
    const std::string_view style = shape.attribute("style").value();
    out.w = vmlLength(style, "width");
    out.h = vmlLength(style, "height");
  }
  if (!(out.w > 1 && out.h > 1)) {
    return std::nullopt;
  }
  out.anchor = readAnchor(el);
  out.alt = qs(firstNamed(el, "docPr").attribute("descr").value());
  return out;
}

} // namespace tessaro
