/*
 * Flattens a document's blocks into one running text and writes into each label and piece the
 * range it occupies there. Pictures and label ranges are collected beside the text, all with
 * offsets into it. The walk only appends, so `out` may already hold text.
 */
#include "word/docx_text_walk.h"

namespace tessaro {

namespace {

void walkParagraph(ParagraphBlock &para, TextWalk &out) {
  QString &text = out.text;
  std::vector<VisualItem> &vis = out.vis;
  const auto here = [&text] { return static_cast<int>(text.size()); };
  // A label "1." in an empty text takes 0 to 2, the blank sits at 2 and the first piece starts at
  // 3.
  if (para.label) {
    para.ls = here();
    text += *para.label;
    para.le = here();
    out.roles.push_back({para.ls, para.le, TextRole::Label});
    text += QLatin1Char(' ');
  }
  for (Piece &piece : para.pieces) {
    piece.s = here();
    switch (piece.t) {
    case PieceType::Text:
      text += piece.text;
      break;
    case PieceType::Tab:
    case PieceType::Br:
      text += QLatin1Char(' ');
      break;
    case PieceType::Img: {
      // A picture adds no characters; its piece is an empty range, tied to its entry in `vis` by
      // index.
      piece.vi = static_cast<int>(vis.size());
      VisualItem item;
      item.kind = VisualKind::Image;
      item.visible = true;
      item.w = piece.img->w;
      item.h = piece.img->h;
      item.pos = here();
      item.vi = piece.vi;
      item.alt = piece.img->alt;
      vis.push_back(std::move(item));
      break;
    }
    case PieceType::Page:
    case PieceType::Lrpb:
    case PieceType::Field:
      break;
    }
    piece.e = here();
    if (piece.autoNumber && piece.e > piece.s) {
      out.roles.push_back({piece.s, piece.e, TextRole::Label});
    }
  }
  text += QLatin1Char('\n');
}

} // namespace

void walk(std::vector<Block> &blocks, TextWalk &out) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block &block = blocks[i];
    if (auto *para = std::get_if<ParagraphBlock>(&block)) {
      walkParagraph(*para, out);
      // The paragraphs of its text boxes follow it, the boxes one after the other.
      size_t next = i + 1;
      for (TextFrame &frame : para->frames) {
        // A paragraph at index 4 with boxes of 2 and 1 blocks gives them &blocks[5] and
        // &blocks[7]. These pointers hold only while `blocks` is not resized. The box paragraphs
        // themselves are walked by the outer loop.
        frame.content =
            frame.count > 0 && next + frame.count <= blocks.size() ? &blocks[next] : nullptr;
        next += frame.count;
      }
      continue;
    }
    for (auto &row : std::get<TableBlock>(block).rows) {
      for (TableCell &cell : row) {
        walk(cell.blocks, out);
      }
    }
  }
}

} // namespace tessaro
