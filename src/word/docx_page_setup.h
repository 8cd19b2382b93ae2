// The page of a Word document: size and margins of its last section.
#pragma once

#include "word/docx_model.h"

#include <pugixml.hpp>

namespace tessaro {

// From the section properties of the last section (the first sectPr child of the body; null
// when there is none): A4 with one-inch margins where nothing is given.
PageSetup readPageSetup(pugi::xml_node sectPr);

} // namespace tessaro
