// The pages of a Word document's sections: size, margins, columns, how each section starts.
#pragma once

#include "word/docx_model.h"

#include <pugixml.hpp>

namespace tessaro {

// From the section properties of the last section (the first sectPr child of the body; null
// when there is none): A4 with one-inch margins where nothing is given.
PageSetup readPageSetup(pugi::xml_node sectPr);

// A section's properties (page, start, columns, page numbering); `end` is left to the caller.
Section readSection(pugi::xml_node sectPr);

} // namespace tessaro
