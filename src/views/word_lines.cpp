/*
 * Lists the text lines of a rendered side page by page, with header lines first, then body, then
 * footer. Each box's lines are moved from layout to page coordinates, and labels are merged into
 * the lines they stand beside.
 */
#include "views/word_lines.h"

#include "views/render_docx.h"
#include "views/word_page.h"

#include <cmath>

namespace tessaro {
namespace {

// The lines of one placed box, its labels joined to the lines they stand on.
void boxLines(const PlacedBox &placed, int page, std::vector<PageLine> &out) {
  const size_t first = out.size();
  std::vector<PageLine> labels;
  for (const WordText &t : placed.box->texts) {
    const QPointF at = placed.at + t.at;
    for (int i = t.line0; i < t.line1; ++i) {
      const ShapedLine &line = t.text->lines[static_cast<size_t>(i)];
      if (line.text.isEmpty()) {
        continue;
      }
      PageLine l{page, QRectF(line.x0, line.y, line.x1 - line.x0, line.h).translated(at),
                 line.text};
      (t.label ? labels : out).push_back(std::move(l));
    }
  }
  // Labels wait until all the box's texts are listed, since a label may come before its line.
  for (const PageLine &label : labels) {
    PageLine *host = nullptr;
    // Starting at `first` keeps a label from joining a line of an earlier box.
    for (size_t k = first; k < out.size() && host == nullptr; ++k) {
      // Bottoms at 100 and 101 match, 100 and 101.5 do not; the first match wins.
      if (std::abs(out[k].rect.bottom() - label.rect.bottom()) < 1.5 &&
          out[k].rect.left() >= label.rect.left()) {
        host = &out[k];
      }
    }
    if (host == nullptr) {
      out.push_back(label);
      continue;
    }
    host->rect = host->rect.united(label.rect);
    host->text = label.text + u' ' + host->text;
  }
}

} // namespace

std::vector<PageLine> wordLines(const RenderedSide &side) {
  std::vector<PageLine> out;
  if (!side.word) {
    return out;
  }
  const WordBox *head = side.word->head.get(), *foot = side.word->foot.get();
  for (size_t p = 0; p < side.pages.size(); ++p) {
    const PagePlan &page = side.pages[p];
    if (!page.word) {
      continue;
    }
    // Skipped pages still count, so the index matches side.pages.
    const int index = static_cast<int>(p);
    // Header, body, footer: the boxes stand body first.
    for (const int pass : {0, 1, 2}) {
      for (const PlacedBox &b : page.word->boxes) {
        // Without a header or footer its pointer is null and matches no box.
        const int kind = b.box.get() == head ? 0 : b.box.get() == foot ? 2 : 1;
        if (kind == pass) {
          boxLines(b, index, out);
        }
      }
    }
  }
  return out;
}

} // namespace tessaro
