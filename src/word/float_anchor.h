// Where a floating object (a picture or a text box) stands and how text wraps around it, as its
// wp:anchor or its VML style says.
#pragma once

#include <QString>

#include <optional>

namespace tessaro {

// What an anchor's offset is measured from.
enum class AnchorFrom {
  Page,
  Margin, // the page's text area
  Column,
  Character, // read as the column: the character's place is not followed
  LeftMargin,
  RightMargin,
  InsideMargin,
  OutsideMargin,
  Paragraph,
  Line, // read as the paragraph's first line
  TopMargin,
  BottomMargin,
};

enum class AnchorAlign { Start, Center, End }; // left or top, centre, right or bottom

struct AnchorPosition {
  AnchorFrom from = AnchorFrom::Column;
  double off = 0; // points from the reference's start
  std::optional<AnchorAlign> align;
  std::optional<double> share; // wp14:pctPos: the offset as a share of the reference's size
};

enum class WrapKind {
  None,        // over or under the text, which ignores it
  Square,      // text beside its box
  Tight,       // beside its outline, read as its box
  TopAndBottom // text above and below only
};

// On which sides of a wrapped object text may stand.
enum class WrapSide { Both, Left, Right, Largest };

// Where a floating object stands; inline objects have none.
struct PictureAnchor {
  std::optional<AnchorPosition> h;
  std::optional<AnchorPosition> v;
  bool behind = false; // under the text (only with WrapKind::None)
  WrapKind wrap = WrapKind::None;
  WrapSide side = WrapSide::Both;
  double distT = 0, distB = 0, distL = 0, distR = 0; // points kept free around it
};

// A text box's shape: where it stands, its size, fill and border, and the room between its border
// and its text.
struct FrameShape {
  PictureAnchor anchor;
  double w = 0, h = 0;               // points
  std::optional<QString> fill, line; // colours as written: "#RRGGBB" or a colour's name
  double lineW = 0;                  // points; 0: as thin as can be drawn
  double insL = 7.2, insT = 3.6, insR = 7.2, insB = 3.6; // points
  bool grows = false; // as tall as its text needs when that is more than its height
};

} // namespace tessaro
