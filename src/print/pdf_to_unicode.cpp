/*
 * Rewrites character destinations in the `bfrange` lists of a finished PDF, directly in its bytes.
 * Both entry points hand remapMaps a stretch of bytes and a rule for code points, and it works
 * down through remapLine to remapAt, which overwrites four hex digits with four others. The length
 * therefore never changes, so offsets stored in the PDF and positions held by the loops here stay
 * valid. Lists inside compressed streams are not found and stay as they are.
 */
#include "print/pdf_to_unicode.h"

#include <QString>

#include <functional>

namespace tessaro {
namespace {

constexpr int RADICALS_FIRST = 0x2E80, RADICALS_LAST = 0x2FDF; // supplement and Kangxi
constexpr int PRIVATE_FIRST = 0xE000, PRIVATE_LAST = 0xF8FF;

// The new code point for a destination, or -1 to keep it.
using Remap = std::function<int(int code)>;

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

// The destination `<HHHH>` at `at`, rewritten where `remap` says.
void remapAt(QByteArray &pdf, qsizetype at, const Remap &remap) {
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
  // A value above FFFF would need a fifth digit and shift all the bytes after it, so the old one
  // stays. Short values are padded: 0x20 is written as `0020`.
  if (const int to = remap(code); to >= 0 && to != code && to <= 0xFFFF) {
    pdf.replace(at + 1, 4, QByteArray::number(to, 16).toUpper().rightJustified(4, '0'));
  }
}

// One line of a `bfrange` list: `<lo> <hi> [<d> …]`, or `<lo> <hi> <d>` for consecutive
// characters, where only a range of one glyph can be rewritten in place.
void remapLine(QByteArray &pdf, qsizetype from, qsizetype to, const Remap &remap) {
  const qsizetype open = pdf.indexOf('[', from);
  if (open >= 0 && open < to) {
    for (qsizetype i = pdf.indexOf('<', open); i >= 0 && i < to; i = pdf.indexOf('<', i + 1)) {
      remapAt(pdf, i, remap);
    }
    return;
  }
  const qsizetype lo = pdf.indexOf('<', from);
  const qsizetype hi = lo < 0 ? -1 : pdf.indexOf('<', lo + 1);
  const qsizetype dst = hi < 0 ? -1 : pdf.indexOf('<', hi + 1);
  // Equal codes seven bytes apart, as in `<0003> <0003>`, are a range of one glyph. In a wider
  // range the destination starts a run, so changing it would move the later glyphs' characters
  // too.
  if (dst >= 0 && dst < to && hi - lo == 7 && pdf.mid(lo, 6) == pdf.mid(hi, 6)) {
    remapAt(pdf, dst, remap);
  }
}

// Every `bfrange` list in [from, to).
void remapMaps(QByteArray &pdf, qsizetype from, qsizetype to, const Remap &remap) {
  for (qsizetype at = pdf.indexOf("beginbfrange", from); at >= 0 && at < to;
       at = pdf.indexOf("beginbfrange", at)) {
    const qsizetype end = pdf.indexOf("endbfrange", at);
    if (end < 0 || end > to) {
      return;
    }
    for (qsizetype line = pdf.indexOf('\n', at) + 1; line > 0 && line < end;) {
      qsizetype next = pdf.indexOf('\n', line);
      next = next < 0 || next > end ? end : next;
      remapLine(pdf, line, next, remap);
      line = next + 1;
    }
    at = end;
  }
}

} // namespace

void unifyRadicals(QByteArray &pdf) {
  remapMaps(pdf, 0, pdf.size(), [](int code) {
    if (code < RADICALS_FIRST || code > RADICALS_LAST) {
      return -1;
    }
    // `<2F00>` becomes `<4E00>`; a radical without a compatibility mapping normalizes to itself,
    // and remapAt leaves it.
    const QString ideograph =
        QString(QChar(static_cast<char16_t>(code))).normalized(QString::NormalizationForm_KC);
    return ideograph.size() == 1 ? static_cast<int>(ideograph.at(0).unicode()) : -1;
  });
}

// Follows each font name starting with `prefix` to its map object and turns private use
// destinations there into spaces: `<E001>` becomes `<0020>`.
void silenceFonts(QByteArray &pdf, QByteArrayView prefix) {
  const QByteArray name = QByteArrayLiteral("/BaseFont /") + prefix.toByteArray();
  for (qsizetype at = pdf.indexOf(name); at >= 0; at = pdf.indexOf(name, at + 1)) {
    // The font's dictionary names its map: `/ToUnicode N 0 R`.
    const qsizetype end = pdf.indexOf("endobj", at);
    const qsizetype map = pdf.indexOf("/ToUnicode ", at);
    // A map named past this `endobj` belongs to another object.
    if (map < 0 || (end >= 0 && map > end)) {
      continue;
    }
    const qsizetype number = map + 11;
    const qsizetype space = pdf.indexOf(' ', number);
    bool ok = false;
    const int object = pdf.mid(number, space - number).toInt(&ok);
    if (!ok) {
      continue;
    }
    // The leading newline keeps object 12 from matching inside `112 0 obj`.
    const QByteArray header = '\n' + QByteArray::number(object) + " 0 obj";
    const qsizetype from = pdf.indexOf(header);
    const qsizetype to = from < 0 ? -1 : pdf.indexOf("endobj", from);
    if (to > from) {
      remapMaps(pdf, from, to,
                [](int code) { return code >= PRIVATE_FIRST && code <= PRIVATE_LAST ? 0x20 : -1; });
    }
  }
}

} // namespace tessaro
