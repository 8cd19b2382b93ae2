#include "word/docx_fields.h"

#include "word/numbering_defs.h"

namespace tessaro {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Whether `text` at `at` holds `name` (ignoring case) and the name ends there as a word.
bool startsWord(QStringView text, qsizetype at, QLatin1StringView name) {
  const QStringView rest = text.mid(at);
  if (!rest.startsWith(name, Qt::CaseInsensitive)) {
    return false;
  }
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
  const bool known = fmt == u"lowerRoman" || fmt == u"upperRoman" || fmt == u"lowerLetter" ||
                     fmt == u"upperLetter";
  // Roman numerals and letters count from one.
  return known && n > 0 ? fmtNum(n, fmt) : QString::number(n);
}

bool isSectionPages(QStringView instr) {
  return startsWord(instr, nameAt(instr), QLatin1StringView("SECTIONPAGES"));
}

QString pageField(QStringView instr) {
  const qsizetype at = nameAt(instr);
  if (startsWord(instr, at, QLatin1StringView("PAGE"))) {
    return QStringLiteral("PAGE");
  }
  if (startsWord(instr, at, QLatin1StringView("NUMPAGES")) || isSectionPages(instr)) {
    return QStringLiteral("NUMPAGES");
  }
  return {};
}

} // namespace tessaro
