// `tessaro-cli dump FILE.pdf --json`: the PDF text model, its visual items and signatures.
#pragma once

#include <QString>

namespace tessaro::cli {

// Prints the model's JSON on stdout; returns the exit code (2 with the message on stderr for a
// file the user can act on).
int dumpPdf(const QString &path);

} // namespace tessaro::cli
