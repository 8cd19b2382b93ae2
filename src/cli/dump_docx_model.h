// The JSON form of a Word side's model for `tessaro-cli dump`: its linear text, saved page
// breaks, page setup, pictures and, on request, its blocks with their labels and pieces.
#pragma once

#include "cli/json_writer.h"
#include "core/records.h"

namespace tessaro::cli {

// Writes the members "text", "hints", "page" (Word only), "vis" and, with `blocks`,
// "head", "blocks" and "foot" into the object that `out` is writing.
void writeModelJson(JsonWriter &out, const DocumentModel &model, bool blocks);

} // namespace tessaro::cli
