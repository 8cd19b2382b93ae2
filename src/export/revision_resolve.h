// Applying the tracked changes of a Word part in place, as one revision view shows them.
#pragma once

#include "core/records.h"

#include <QString>

#include <pugixml.hpp>

namespace tessaro {

// Accepts or rejects every insertion, deletion and move of the part and
// drops its formatting-change and table-cell marks, keeping the current formatting. Paragraphs
// whose mark goes away join the paragraph after them. Returns whether the part had any such mark,
// that is whether it changed.
bool resolveRevisions(pugi::xml_document &part, RevisionMode mode);

} // namespace tessaro
