// Numbering definitions of a Word package, and the number and bullet formats of list labels.
#pragma once

#include "word/word_props.h"
#include "word/xml_access.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>

namespace tessaro {

struct NumberingLevel {
  int start = 1;
  QString fmt = QStringLiteral("decimal");
  QString text;                         // level text pattern such as "%1."
  QString suff = QStringLiteral("tab"); // "tab", "space" or "nothing"
  ParaProps p;
  RunProps r;
};

struct NumInstance {
  std::optional<QString> abs; // abstractNumId
  std::map<int, int> ov;      // level → start override
};

struct NumberingDefs {
  XmlDoc part; // the parsed numbering part; null when none
  // abstractNumId → levels by level number; a level that is not defined is missing from the map.
  QHash<QString, std::map<int, NumberingLevel>> abs;
  QHash<QString, NumInstance> nums; // numId → instance
};

// The definitions of a parsed numbering part; empty maps for a null part.
NumberingDefs parseNumbering(const XmlDoc &part);

// n in the number format `fmt` (lowerLetter, upperRoman, decimalZero, ordinal, none, …; any
// other format is decimal).
QString fmtNum(long long n, const QString &fmt);

// The character shown for a bullet or symbol text (symbol-font private-use codes mapped).
QString bulletChar(const QString &t);

} // namespace tessaro
