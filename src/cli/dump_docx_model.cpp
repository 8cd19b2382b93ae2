/*
 * Writes a Word model as members of a JSON object that the caller has opened and will close. Text,
 * hints, page setup and pictures come first, and the block lists follow on request. writeBlocks
 * hands each block to the paragraph or the table writer, and a table cell holds a block list
 * again, so the output nests as deeply as the tables do.
 */
#include "cli/dump_docx_model.h"

#include "word/docx_model.h"

namespace tessaro::cli {

namespace {

void writePage(JsonWriter &out, const PageSetup &page) {
  out.key("page").beginObject();
  out.field("w", page.w).field("h", page.h);
  out.field("top", page.top).field("bottom", page.bottom);
  out.field("left", page.left).field("right", page.right);
  out.field("header", page.header).field("footer", page.footer);
  out.endObject();
}

void writeVisual(JsonWriter &out, const VisualItem &item) {
  out.beginObject();
  out.field("kind", visualKindName(item.kind, item.subtype)).field("pos", item.pos).field("w", item.w).field("h", item.h);
  out.field("alt", item.alt);
  out.endObject();
}

// The type decides which member follows s and e: text, field or vi. A piece of another type has
// none of them.
void writePiece(JsonWriter &out, const Piece &piece) {
  out.beginObject();
  out.field("t", pieceTypeName(piece.t)).field("s", piece.s).field("e", piece.e);
  if (piece.t == PieceType::Text) {
    out.field("text", piece.text);
  } else if (piece.t == PieceType::Field) {
    out.field("field", piece.field);
  } else if (piece.t == PieceType::Img) {
    out.field("vi", piece.vi);
  }
  out.endObject();
}

// Declared ahead because writeTable and writeBlocks call each other.
void writeBlocks(JsonWriter &out, const std::vector<Block> &blocks);

void writeParagraph(JsonWriter &out, const ParagraphBlock &para) {
  out.beginObject();
  out.field("kind", "p");
  // The offsets ls and le go with the label; a paragraph without one has none of the three.
  if (para.label) {
    out.field("label", *para.label).field("ls", para.ls).field("le", para.le);
  }
  out.key("pieces").beginArray();
  for (const Piece &piece : para.pieces) {
    writePiece(out, piece);
  }
  out.endArray();
  out.endObject();
}

void writeTable(JsonWriter &out, const TableBlock &table) {
  out.beginObject();
  out.field("kind", "table");
  out.key("rows").beginArray();
  // A row is a bare array of cell objects, with no members of its own.
  for (const auto &row : table.rows) {
    out.beginArray();
    for (const TableCell &cell : row) {
      out.beginObject();
      out.field("span", cell.span).field("cont", cell.cont);
      out.key("blocks");
      writeBlocks(out, cell.blocks);
      out.endObject();
    }
    out.endArray();
  }
  out.endArray();
  out.endObject();
}

void writeBlocks(JsonWriter &out, const std::vector<Block> &blocks) {
  out.beginArray();
  for (const Block &block : blocks) {
    if (const auto *para = std::get_if<ParagraphBlock>(&block)) {
      writeParagraph(out, *para);
    } else {
      // Anything but a paragraph is taken as a table; std::get would throw if Block held a third
      // alternative.
      writeTable(out, std::get<TableBlock>(block));
    }
  }
  out.endArray();
}

} // namespace

void writeModelJson(JsonWriter &out, const DocumentModel &model, bool blocks) {
  out.field("text", model.text).field("hints", model.hints);
  if (model.word) {
    writePage(out, model.word->page);
  }
  out.key("vis").beginArray();
  for (const VisualItem &item : model.vis) {
    writeVisual(out, item);
  }
  out.endArray();
  // Asking for blocks has no effect on a model without its word part.
  if (blocks && model.word) {
    out.key("head");
    writeBlocks(out, model.word->head);
    out.key("blocks");
    writeBlocks(out, model.word->blocks);
    out.key("foot");
    writeBlocks(out, model.word->foot);
  }
}

} // namespace tessaro::cli
