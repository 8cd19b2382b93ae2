// A macro-enabled or template Word package turned into a plain document package: the export is
// always a .docx, which must carry no macros and declare the main part a .docx declares.
#pragma once

#include "word/zip_reader.h"

#include <QSet>
#include <QString>

#include <map>

namespace tessaro {

struct PackageFixes {
  QSet<QString> dropped;                // entries left out of the export
  std::map<QString, QString> rewritten; // entries written anew: name → XML text
};

// Nothing to do (both empty) for an ordinary .docx package.
PackageFixes macroFree(const ZipArchive &zip);

} // namespace tessaro
