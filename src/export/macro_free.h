// What of a Word package an export must not carry over: macros (the export is always a .docx,
// which declares the main part a .docx declares), digital signatures (the document is changed, so
// they no longer hold), and entries whose stored bytes are damaged (a bad CRC), which would make
// the export fail an archive check. What is left out is also unnamed in the package's
// relationships and content types.
#pragma once

#include "word/zip_reader.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <map>

namespace tessaro {

struct PackageFixes {
  QSet<QString> dropped;                   // entries left out of the export
  std::map<QString, QByteArray> rewritten; // entries written anew: name → XML as UTF-8
  QStringList damaged;                     // of `dropped`, the ones left out as damaged
};

// Nothing to do (all empty) for an ordinary, unsigned, intact .docx package. The entries in
// `writtenAnew` are made from the parsed parts and are not checked.
PackageFixes cleanPackage(const ZipArchive &zip, const QSet<QString> &writtenAnew);

} // namespace tessaro
