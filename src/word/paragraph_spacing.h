// The space and borders between paragraphs as Word draws them once their neighbours are known.
#pragma once

#include "word/docx_model.h"

#include <vector>

namespace tessaro {

// Resolves the spacing before and after every paragraph of `blocks` and of the cells of its
// tables, each cell being a flow of its own: automatic spacing becomes 14 points, except before
// the first paragraph of a flow and after the last one; a paragraph with contextual spacing
// loses its space on the side of a paragraph of the same style next to it; between two
// paragraphs the larger space is kept, as the second one's `before` shrinks by the first one's
// `after` (not across a page break). Afterwards `before`
// and `after` hold the space and no automatic spacing is left; a paragraph without either is
// left as it was. Neighbours with the same borders are framed together, with the set's line
// between them in place of the first one's bottom and the second one's top.
// The empty paragraph that ends one of `sections` (the body's, when `blocks` is the body) takes no
// room on the page unless it follows a table: it is marked `vanishes`, and its neighbours are
// spaced as if it were not there.
void spaceParagraphs(std::vector<Block> &blocks, const std::vector<Section> &sections = {});

} // namespace tessaro
