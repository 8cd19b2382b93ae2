#include "print/pdf_to_unicode.h"

#include <QString>

namespace tessaro {
namespace {

constexpr char16_t RADICALS_FIRST = 0x2E80, RADICALS_LAST = 0x2FDF; // supplement and Kangxi

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The destination `<HHHH>` at `at`, rewritten when it is a radical with an ideograph of its own.
void unifyAt(QByteArray &pdf, qsizetype at) {
  if (at + 6 > pdf.size() || pdf[at] != '<' || pdf[at + 5] != '>') {
    return;
  }
  int code = 0;
  for (int i = 1; i <= 4; ++i) {
    const int d = hexDigit(pdf[at + i]);
    if (d < 0) {
      return;
    }
    code = code * 16 + d;
  }
  if (code < RADICALS_FIRST || code > RADICALS_LAST) {
    return;
  }
  const QString ideograph = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
  if (ideograph.size() != 1 || ideograph.at(0).unicode() == code) {
    return;
  }
  const QByteArray hex =
      QByteArray::number(ideograph.at(0).unicode(), 16).toUpper().rightJustified(4, '0');
  pdf.replace(at + 1, 4, hex);
}

// One line of a `bfrange` list: `<lo> <hi> [<d> …]`, or `<lo> <hi> <d>` for consecutive
// characters, where only a range of one glyph can be rewritten in place.
void unifyLine(QByteArray &pdf, qsizetype from, qsizetype to) {
  const qsizetype open = pdf.indexOf('[', from);
  if (open >= 0 && open < to) {
    for (qsizetype i = pdf.indexOf('<', open); i >= 0 && i < to; i = pdf.indexOf('<', i + 1)) {
      unifyAt(pdf, i);
    }
    return;
  }
  const qsizetype lo = pdf.indexOf('<', from);
  const qsizetype hi = lo < 0 ? -1 : pdf.indexOf('<', lo + 1);
  const qsizetype dst = hi < 0 ? -1 : pdf.indexOf('<', hi + 1);
  if (dst >= 0 && dst < to && hi - lo == 7 && pdf.mid(lo, 6) == pdf.mid(hi, 6)) {
    unifyAt(pdf, dst);
  }
}

} // namespace

void unifyRadicals(QByteArray &pdf) {
  for (qsizetype at = pdf.indexOf("beginbfrange"); at >= 0; at = pdf.indexOf("beginbfrange", at)) {
    const qsizetype end = pdf.indexOf("endbfrange", at);
    if (end < 0) {
      return;
    }
    for (qsizetype line = pdf.indexOf('\n', at) + 1; line > 0 && line < end;) {
      qsizetype next = pdf.indexOf('\n', line);
      next = next < 0 || next > end ? end : next;
      unifyLine(pdf, line, next);
      line = next + 1;
    }
    at = end;
  }
}

} // namespace tessaro
