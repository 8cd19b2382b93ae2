// `tessaro-cli dump FILE.pdf --json`: the PDF text model, its visual items and signatures.
#pragma once

#include "core/records.h"

#include <string>

namespace tessaro::cli {

// The JSON object of a PDF side's model.
std::string pdfModelJson(const DocumentModel &model);

} // namespace tessaro::cli
