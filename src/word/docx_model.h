// The Word content model: a WordPackage read in one revision view into blocks (paragraphs and
// tables) of pieces, the page setup of the last section, and the linear text that is compared, in
// which every piece and every numbering label knows its offsets.
#pragma once

#include "core/records.h"
#include "word/docx_package.h"
#include "word/float_anchor.h"
#include "word/table_props.h"

#include <QString>

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tessaro {

enum class PieceType { Text, Tab, Br, Page, Lrpb, Field, Img };

// "text", "tab", "br", "page", "lrpb", "field" or "img".
const char *pieceTypeName(PieceType t);

// The picture of an "img" piece, held apart so that the many text pieces stay small.
struct PicturePiece {
  std::optional<PictureResource> src; // absent when the package holds no picture for it
  double w = 0, h = 0;                // points
  std::optional<PictureAnchor> anchor;
  QString alt;
};

struct Piece {
  PieceType t = PieceType::Text;
  QString text; // Text
  RunProps r;   // Text, Field
  // The package element the piece comes from (w:t, w:delText, w:tab, w:ptab, w:br, w:cr,
  // w:noBreakHyphen or w:sym); empty for note numbers, equation text, page breaks, fields and
  // pictures. Its parent is the run and the nearest w:p ancestor the paragraph.
  pugi::xml_node el;
  QString field;                           // Field: "PAGE" or "NUMPAGES"
  QString fieldFormat;                     // Field: its number format switch; empty: none
  std::shared_ptr<const PicturePiece> img; // Img
  int vi = 0;                              // Img: index of its visual item, set by the walk
  bool autoNumber = false;                 // Text: a note number, written by Word rather than typed
  std::optional<PositionalTab> ptab;       // Tab: from a w:ptab
  // Offsets in the model's text, set by the text walk; end exclusive.
  int s = 0, e = 0;
};

struct ParagraphBlock;
struct TableBlock;
using Block = std::variant<ParagraphBlock, TableBlock>;

// A text box that floats from a paragraph. Its paragraphs are blocks of their own, read in the
// text after the paragraph: they follow it in its list of blocks (after those of the paragraph's
// text boxes before this one) and stand one box deeper.
struct TextFrame {
  FrameShape shape;
  std::size_t count = 0;          // its blocks, nested boxes' included
  const Block *content = nullptr; // the first of them, set by the text walk
};

struct ParagraphBlock {
  ParaProps p;   // effective properties
  RunProps base; // defaults and paragraph style, theme font filled in
  std::vector<Piece> pieces;
  std::optional<QString> label;   // absent when not numbered or the label is empty
  std::optional<RunProps> labelR; // present whenever a numbering level applies
  std::optional<QString> suff;    // "tab", "space" or "nothing" when a level applies
  int ls = 0, le = 0;             // the label's offsets in the text, when there is one
  std::vector<TextFrame> frames;  // the floating text boxes anchored in it
  int boxDepth = 0;               // how many text boxes it stands in
  // An empty paragraph that ends a section of the body and, as LibreOffice reads it, takes no
  // room on the page (set with the spacing).
  bool vanishes = false;
};

struct TableCell;

struct TableCell {
  std::vector<Block> blocks;
  int span = 1;      // grid columns covered
  bool cont = false; // continues a vertical merge from the row above
  std::optional<QString> shd; // the cell's shading fill, "#RRGGBB", its style region's or its own
  CellEdges borders;          // the sides it draws, its neighbours' and the table's weighed
  TableWidth w;               // w:tcW
  CellMargins mar;            // all four sides: the table's, with the cell's own over them
  CellAlign valign = CellAlign::Top;
};

// How a table row meets a page end, and its height.
struct RowProps {
  bool header = false;    // repeated at the top of every page the table runs onto (w:tblHeader)
  bool cantSplit = false; // moved whole to the next page rather than cut inside
  int height = 0;         // twips (w:trHeight); 0: as tall as its cells
  bool exact = false;     // `height` is the row's whatever its cells hold, not a minimum
  int gridBefore = 0, gridAfter = 0; // grid columns left empty before and after its cells
};

struct TableBlock {
  std::vector<std::vector<TableCell>> rows;
  std::vector<RowProps> rowProps; // one per row
  std::vector<int> grid;          // w:tblGrid's column widths in twips; empty when absent
  TableWidth w;                   // w:tblW
  bool fixed = false;             // w:tblLayout fixed: the widths as set, whatever the content
  int ind = 0;                    // twips from the text's start to the table's (w:tblInd)
  TableJc jc = TableJc::Left;
};

// Page size, margins and header and footer distances of the last section, in twips.
struct PageSetup {
  int w = 11906, h = 16838;
  int top = 1440, bottom = 1440, left = 1440, right = 1440;
  int header = 720, footer = 720;
};

enum class SectionStart { NextPage, OddPage, EvenPage, Continuous, NextColumn };

// A section's text columns, in twips.
struct SectionColumns {
  int count = 1;
  int space = 720; // between equal columns
  bool separator = false;
  std::vector<std::pair<int, int>> widths; // unequal columns: each one's width and the space after
};

// One section of the body: its page, how it starts, its columns and page numbering.
struct Section {
  PageSetup page;
  SectionStart start = SectionStart::NextPage;
  SectionColumns columns;
  std::optional<int> pageStart; // the number of its first page, when it restarts them
  std::size_t end = 0;          // the body's blocks before this index that follow the sections
                                // before it belong to it
};

// A footnote or endnote among the blocks after the body.
struct NoteSpan {
  std::size_t end = 0; // its blocks run from the previous note's end (or `notesAt`) to here
  bool endnote = false;
  int ref = -1; // which of the body's note numbers refers to it, in reading order; -1 for a
                // reference with a custom mark
};

struct WordContent {
  // The body, then from `notesAt` on the footnotes and endnotes that it references, in order of
  // reference, each opening with its number.
  std::vector<Block> blocks;
  std::size_t notesAt = 0;
  std::vector<NoteSpan> notes;
  std::vector<Block> head; // the header shown on the pages; empty without one
  std::vector<Block> foot; // the footer; empty without one
  // The package's other header and footer parts (WordPackage::otherHeaders, otherFooters), in
  // its order: compared, not drawn.
  std::vector<std::vector<Block>> otherHeads, otherFeet;
  PageSetup page;                 // the last section's
  std::vector<Section> sections; // in order, the last one ending at `notesAt`
  RunProps defR;                 // the document's default run properties
  int defaultTab = 720;          // twips between the default tab stops
  bool noLeading = false;        // lines set without their fonts' line gap
  // Which header and footer parts each section shows on each kind of page; null for a model
  // not read from a package.
  std::shared_ptr<const FurnitureMap> furniture;
  // What the pages cannot show as saved, for the comparison's notes: uses of pictures larger
  // than PICTURE_MAX_PIXELS (a placeholder stands in), and tables nested past
  // LAYOUT_MAX_TABLE_DEPTH (their text is laid out as plain paragraphs).
  int hugePictures = 0;
  bool deepTables = false;
  // The package's parts left out because their data is damaged (WordPackage::damagedParts).
  std::vector<QString> damagedParts;
};

// How deep the tables of `blocks` nest: 0 without tables, 1 for tables without tables in them.
int tableDepth(const std::vector<Block> &blocks);

// The model of a Word side in the revision view `mode`: Reject shows the document with its
// tracked revisions rejected, Accept with them accepted. Never fails on content. The
// pieces' elements point into `src`, which must outlive the model.
// The linear text reads the other header parts, the shown header, the body with its notes, the
// other footer parts and the shown footer, in that order; text boxes follow the paragraph that
// anchors them. `roles` marks every numbering label and note number as a Label.
DocumentModel buildDocxModel(const WordPackage &src, RevisionMode mode);

} // namespace tessaro
