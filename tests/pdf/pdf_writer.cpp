/*
 * Builds small PDF files in memory for tests. Objects are gathered by number, and finish() writes
 * them out in one pass, noting byte offsets for the cross-reference table. The page tree root's
 * number is reserved at construction, so pages can name it as /Parent before its body exists;
 * finish() fills it in once the kids are known. The free functions make the content streams that
 * addPage() takes, turning distances from the top into PDF's bottom-up coordinates.
 */
#include "pdf_writer.h"

namespace tessaro::test {
namespace {

// Fixed notation, because PDF numbers have no exponent form.
QByteArray num(double v) { return QByteArray::number(v, 'f', 3); }

// `dict` holds bare entries without the angle brackets. /Length counts the data alone, not the
// newlines around it.
QByteArray stream(const QByteArray &dict, const QByteArray &data) {
  return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

} // namespace

int PdfWriter::addPage(const QByteArray &content, QList<int> annots, const QByteArray &resources,
                       double w, double h) {
  // Object numbers start at 1, so 0 means the shared fonts and image are not made yet; later pages
  // reuse them.
  if (!m_font1) {
    m_font1 = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    m_font2 = add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    m_image = add(stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                         "/DeviceGray /BitsPerComponent 8",
                         QByteArray(1, '\x80')));
  }
  const int contents = add(stream({}, content));
  QByteArray a;
  for (const int n : annots) {
    a += QByteArray::number(n) + " 0 R ";
  }
  const int page =
      add("<< /Type /Page /Parent " + QByteArray::number(m_pages) + " 0 R /MediaBox [0 0 " +
          num(w) + " " + num(h) + "] /Resources << /Font << /F1 " + QByteArray::number(m_font1) +
          " 0 R /F2 " + QByteArray::number(m_font2) + " 0 R >> /XObject << /Im1 " +
          QByteArray::number(m_image) + " 0 R >> " + resources + " >> /Contents " +
          QByteArray::number(contents) + " 0 R /Annots [" + a + "] >>");
  m_pageList << page;
  return page;
}

QByteArray PdfWriter::finish() {
  QByteArray kids;
  for (const int p : m_pageList) {
    kids += QByteArray::number(p) + " 0 R ";
  }
  // m_count stays -1 unless setKids() was called. Its kids and count are written unchecked, so a
  // tree can list two pages and declare three.
  if (m_count >= 0) {
    kids = m_kids;
  }
  set(m_pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                   QByteArray::number(m_count >= 0 ? m_count : m_pageList.size()) + " >>");
  QByteArray form;
  if (!m_fields.isEmpty()) {
    QByteArray f;
    for (const int n : m_fields) {
      f += QByteArray::number(n) + " 0 R ";
    }
    form = " /AcroForm << /Fields [" + f + "] /SigFlags 3 >>";
  }
  const int root =
      add("<< /Type /Catalog /Pages " + QByteArray::number(m_pages) + " 0 R" + form + " >>");
  const int info = m_info.isEmpty() ? 0 : add(m_info);
  QByteArray out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::map<int, qsizetype> offsets;
  for (const auto &[n, body] : m_objects) {
    // The offset must be taken before the object is appended, as it points at the object's first
    // byte.
    offsets[n] = out.size();
    out += QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  out += "xref\n0 " + QByteArray::number(m_next) + "\n0000000000 65535 f \n";
  // A number that was reserved but never set gets a free entry, so the table has no gaps. Entries
  // are exactly 20 bytes, since readers find them by position: object 1 follows the 15-byte header
  // and reads "0000000015 00000 n ".
  for (int n = 1; n < m_next; ++n) {
    const auto it = offsets.find(n);
    out += it == offsets.end()
               ? QByteArray("0000000000 65535 f \n")
               : QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + QByteArray::number(m_next) + " /Root " + QByteArray::number(root) +
         " 0 R" + (info ? " /Info " + QByteArray::number(info) + " 0 R" : QByteArray()) +
         " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

// A baseline 50 from the top of a 400-point page is written as y = 350. `text` goes in as it is,
// so parentheses and backslashes must come already escaped.
QByteArray textAt(double x, double baseFromTop, double size, const QByteArray &text, double pageH,
                  const QByteArray &font) {
  return "BT /" + font + " " + num(size) + " Tf " + num(x) + " " + num(pageH - baseFromTop) +
         " Td (" + text + ") Tj ET\n";
}

// The matrix scales the unit square to w × h from its lower left corner, so h is subtracted too:
// 50 from the top and 100 high on a 400-point page gives y = 250. q and Q keep the matrix from
// affecting what follows.
QByteArray imageAt(double x, double yFromTop, double w, double h, double pageH) {
  return "q " + num(w) + " 0 0 " + num(h) + " " + num(x) + " " + num(pageH - yFromTop - h) +
         " cm /Im1 Do Q\n";
}

QByteArray flateStream(const QByteArray &dict, const QByteArray &data) {
  // qCompress gives a zlib stream behind a 4-byte length: FlateDecode's format.
  return stream(dict + " /Filter /FlateDecode", qCompress(data, 9).mid(4));
}

// Pages get addPage()'s default height of 400, which textAt() and imageAt() also assume by
// default.
QByteArray pdfOfPages(const QList<QByteArray> &contents) {
  PdfWriter w;
  for (const QByteArray &c : contents) {
    w.addPage(c);
  }
  return w.finish();
}

QByteArray hexOf(const QByteArray &bytes) { return bytes.toHex().toUpper(); }

} // namespace tessaro::test
