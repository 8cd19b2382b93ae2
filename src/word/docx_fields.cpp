/*
 * Recognises page-number fields by their instruction text and writes page numbers out as text. The
 * field name is the first word after any leading spaces, matched ignoring case, while a \* switch
 * is searched for anywhere in the instruction. The format found there is one pageNumberText
 * accepts, and an empty one gives plain digits.
 */
#include "word/docx_fields.h"

#include "word/numbering_defs.h"

#include <utility>

namespace tessaro {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Whether `text` at `at` holds `name` (ignoring case) and the name ends there as a word.
bool startsWord(QStringView text, qsizetype at, QLatin1StringView name) {
  const QStringView rest = text.mid(at);
  if (!rest.startsWith(name, Qt::CaseInsensitive)) {
    return false;
  }
  // The name must end here, so PAGE is not found in "PAGEREF x", where an R follows, but is in
  // "PAGE\* roman".
  return rest.size() == name.size() || !isWordChar(rest[name.size()]);
}

qsizetype nameAt(QStringView instr) {
  qsizetype at = 0;
  while (at < instr.size() && instr[at].isSpace()) {
    ++at;
  }
  return at;
}

} // namespace

QString pageNumberText(int n, const QString &fmt) {
  if (fmt == u"numberInDash") {
    return QStringLiteral("- %1 -").arg(n);
  }
  // Zero, negative numbers and formats not listed come out in digits: 0 as upperRoman gives "0".
  const bool known = fmt == u"lowerRoman" || fmt == u"upperRoman" || fmt == u"lowerLetter" ||
                     fmt == u"upperLetter";
  // Roman numerals and letters count from one.
  return known && n > 0 ? fmtNum(n, fmt) : QString::number(n);
}

QString fieldNumberFormat(QStringView instr) {
  // The switch's argument is matched with its case: roman and ROMAN are different formats.
  static const std::pair<QLatin1StringView, QLatin1StringView> formats[] = {
      {QLatin1StringView("roman"), QLatin1StringView("lowerRoman")},
      {QLatin1StringView("ROMAN"), QLatin1StringView("upperRoman")},
      {QLatin1StringView("alphabetic"), QLatin1StringView("lowerLetter")},
      {QLatin1StringView("ALPHABETIC"), QLatin1StringView("upperLetter")},
      {QLatin1StringView("Arabic"), QLatin1StringView("decimal")},
      {QLatin1StringView("ArabicDash"), QLatin1StringView("numberInDash")},
  };
  // An argument not in the table does not end the search: "PAGE \* MERGEFORMAT \* roman" still
  // gives lowerRoman.
  for (qsizetype at = instr.indexOf(QLatin1String("\\*")); at >= 0;
       at = instr.indexOf(QLatin1String("\\*"), at + 2)) {
    qsizetype from = at + 2;
    while (from < instr.size() && instr[from].isSpace()) {
      ++from;
    }
    qsizetype to = from;
    // Taking the whole word keeps ArabicDash from matching as Arabic.
    while (to < instr.size() && isWordChar(instr[to])) {
      ++to;
    }
    const QStringView arg = instr.mid(from, to - from);
    for (const auto &[name, fmt] : formats) {
      if (arg == name) {
        return fmt;
      }
    }
  }
  return {};
}

bool isSectionPages(QStringView instr) {
  return startsWord(instr, nameAt(instr), QLatin1StringView("SECTIONPAGES"));
}

QString pageField(QStringView instr) {
  const qsizetype at = nameAt(instr);
  if (startsWord(instr, at, QLatin1StringView("PAGE"))) {
    return QStringLiteral("PAGE");
  }
  // Section counts are reported as NUMPAGES too; only isSectionPages tells the two apart.
  if (startsWord(instr, at, QLatin1StringView("NUMPAGES")) || isSectionPages(instr)) {
    return QStringLiteral("NUMPAGES");
  }
  return {};
}

} // namespace tessaro
