// What the Word package reader found, as members of the `dump` command's JSON object.
#pragma once

#include "cli/json_writer.h"
#include "word/docx_package.h"

namespace tessaro {

// Writes `modified`, `revs`, `theme`, `header`, `footer`, `media`, `styles` and `numbering` into
// the object that `out` has open.
void writePackageJson(cli::JsonWriter &out, const WordPackage &pkg);

} // namespace tessaro
