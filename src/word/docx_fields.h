// Page-number fields: which field instructions the page view replaces by a page number, so that
// their last saved result stays out of the compared text.
#pragma once

#include <QString>
#include <QStringView>

namespace tessaro {

// "PAGE" or "NUMPAGES" when the instruction names a page-number field (SECTIONPAGES counts as
// NUMPAGES), else the empty text. Letter case is ignored; switches may follow the name.
QString pageField(QStringView instr);

// The number format a field's `\*` switch asks for, in the names of a section's page-number
// formats: roman, ROMAN, alphabetic, ALPHABETIC, Arabic (decimal), ArabicDash (numberInDash);
// empty when the instruction has no such switch.
QString fieldNumberFormat(QStringView instr);

// Page number `n` as the number format `fmt` of a section's page numbers writes it (decimal,
// lowerRoman, upperRoman, lowerLetter, upperLetter, numberInDash; decimal for any other).
QString pageNumberText(int n, const QString &fmt);

// Whether the instruction names a SECTIONPAGES field: the pages of its own section.
bool isSectionPages(QStringView instr);

} // namespace tessaro
