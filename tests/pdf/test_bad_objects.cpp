// A PDF with one bad embedded object reads and draws the rest of its page: the object is left
// out, and a note names the page when that lost something.
#include "pdf/pdf_client.h"

#include "core/limits.h"
#include "pdf/pdf_model.h"
#include "pdf_writer.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

QByteArray streamOf(const QByteArray &dict, const QByteArray &data) {
  return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A JPEG 2000 codestream whose headers promise a 64 × 64 picture and whose tile stops short.
QByteArray truncatedJpx() {
  return QByteArray::fromHex("FF4FFF51002F000000000040000000400000000000000000000000400000004000"
                             "000000000000000003070101070101070101FF52000C00000001010504040000"
                             "FF5C00044040FF90000A0000000100000001FF93") +
         QByteArray(40, '\xa5');
}

// JBIG2 segments: a page of 2,147,483,632 × 2,147,483,632 pixels, then a region on it.
QByteArray hugeJbig2Page() {
  return QByteArray::fromHex("00000000300001000000137FFFFFF07FFFFFF0000000000000000000000000000"
                             "00012600010000004200000010000000100000000000000000000000") +
         QByteArray(48, '\0');
}

// Forms each drawing the next, `depth` deep; the innermost draws a word.
QByteArray nestedForms(PdfWriter &w, int font, int depth) {
  int inner = w.add(streamOf("/Type /XObject /Subtype /Form /BBox [0 0 300 400] /Resources "
                             "<< /Font << /F1 " +
                                 QByteArray::number(font) + " 0 R >> >>",
                             "BT /F1 8 Tf 0 0 Td (profondo) Tj ET"));
  for (int k = 1; k < depth; ++k) {
    inner = w.add(streamOf("/Type /XObject /Subtype /Form /BBox [0 0 300 400] /Resources "
                           "<< /XObject << /Fm " +
                               QByteArray::number(inner) + " 0 R >> >>",
                           "/Fm Do"));
  }
  return QByteArray::number(inner);
}

struct BadObject {
  const char *name;
  // Adds the object to `w` and returns the page's resource entries for it (the page's own font
  // is F1, object `font`) and what the page draws with it.
  std::function<std::pair<QByteArray, QByteArray>(PdfWriter &w, int font)> make;
  bool leftOut; // the page loses the object, so its page is noted
};

const QByteArray SHOW_IMAGE = "q 100 0 0 100 20 150 cm /Bad Do Q";

const std::vector<BadObject> BAD_OBJECTS = {
    {"truncated JPEG 2000 picture",
     [](PdfWriter &w, int) {
       const int n = w.add(streamOf("/Type /XObject /Subtype /Image /Width 64 /Height 64 "
                                    "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode",
                                    truncatedJpx()));
       return std::pair{"/XObject << /Bad " + QByteArray::number(n) + " 0 R >>", SHOW_IMAGE};
     },
     true},
    {"picture past MuPDF's size limit",
     [](PdfWriter &w, int) {
       const int n = w.add(streamOf("/Type /XObject /Subtype /Image /Width 1048576 /Height 1048576 "
                                    "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                    QByteArray(1, '\x80')));
       return std::pair{"/XObject << /Bad " + QByteArray::number(n) + " 0 R >>", SHOW_IMAGE};
     },
     true},
    {"JBIG2 picture on a huge page",
     [](PdfWriter &w, int) {
       const int n = w.add(streamOf("/Type /XObject /Subtype /Image /Width 16 /Height 16 "
                                    "/ColorSpace /DeviceGray /BitsPerComponent 1 "
                                    "/Filter /JBIG2Decode",
                                    hugeJbig2Page()));
       return std::pair{"/XObject << /Bad " + QByteArray::number(n) + " 0 R >>", SHOW_IMAGE};
     },
     false},
    {"garbage embedded font",
     [](PdfWriter &w, int font) {
       QByteArray garbage;
       for (int i = 0; i < 4000; ++i) {
         garbage += static_cast<char>((i * 7919 + 13) % 251);
       }
       const int file = w.add(streamOf({}, garbage));
       const int desc = w.add("<< /Type /FontDescriptor /FontName /Rotto /Flags 32 /FontBBox "
                              "[0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                              "/CapHeight 700 /StemV 80 /FontFile2 " +
                              QByteArray::number(file) + " 0 R >>");
       const int bad = w.add("<< /Type /Font /Subtype /TrueType /BaseFont /Rotto /FirstChar 32 "
                             "/LastChar 126 /Widths [" +
                             QByteArray(" 500").repeated(95) + "] /FontDescriptor " +
                             QByteArray::number(desc) + " 0 R >>");
       return std::pair{"/Font << /F1 " + QByteArray::number(font) + " 0 R /Bad " +
                            QByteArray::number(bad) + " 0 R >>",
                        QByteArray("BT /Bad 12 Tf 20 200 Td (rotto) Tj ET")};
     },
     false},
    {"forms nested 200 deep",
     [](PdfWriter &w, int font) {
       return std::pair{"/XObject << /Bad " + nestedForms(w, font, 200) + " 0 R >>",
                        QByteArray("q /Bad Do Q")};
     },
     true},
};

// Two pages; the second draws the bad object between two lines of text.
QByteArray withBadObject(const BadObject &bad) {
  PdfWriter w;
  const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  auto [resources, draw] = bad.make(w, font);
  if (!resources.startsWith("/Font")) {
    resources += " /Font << /F1 " + QByteArray::number(font) + " 0 R >>";
  }
  const auto page = [&](const QByteArray &content, const QByteArray &res) {
    const int c = w.add(streamOf({}, content));
    return QByteArray::number(w.add("<< /Type /Page /Parent " +
                                    QByteArray::number(w.pagesObject()) +
                                    " 0 R /MediaBox [0 0 300 400] /Resources << " + res +
                                    " >> /Contents " + QByteArray::number(c) + " 0 R >>"));
  };
  const QByteArray first = page(textAt(20, 50, 12, "prima pagina"),
                                "/Font << /F1 " + QByteArray::number(font) + " 0 R >>");
  const QByteArray second = page(textAt(20, 50, 12, "prima del guasto") + draw + "\n" +
                                     textAt(20, 330, 12, "dopo il guasto"),
                                 resources);
  w.setKids(first + " 0 R " + second + " 0 R", 2);
  return w.finish();
}

// Whether some pixel in rows [y0, y1) of the drawing is dark.
bool inkBetween(const PdfPagePixels &px, int y0, int y1) {
  for (int y = std::max(0, y0); y < std::min(px.height, y1); ++y) {
    for (int x = 0; x < px.width; ++x) {
      if (static_cast<unsigned char>(px.rgb[y * px.stride + x * 3]) < 100) {
        return true;
      }
    }
  }
  return false;
}

TEST(BadObjects, TheRestOfThePageReadsAndDrawsWithTheLossNoted) {
  for (const BadObject &bad : BAD_OBJECTS) {
    SCOPED_TRACE(bad.name);
    const DocumentModel m = loadPdf(withBadObject(bad));
    EXPECT_TRUE(m.text.contains(u"prima del guasto"));
    EXPECT_TRUE(m.text.contains(u"dopo il guasto"));
    EXPECT_EQ(m.pdf->notes.partPages, bad.leftOut ? std::vector<int>{1} : std::vector<int>{});
    // The line below the object is drawn too: baseline 330 pt from the top, at one pixel a point.
    const PdfPagePixels px = drawPdfPage(*m.pdf, 1, 1.0);
    EXPECT_TRUE(inkBetween(px, 318, 334));
  }
}

TEST(BadObjects, FormsNestedUpToTheLimitKeepTheirText) {
  PdfWriter w;
  const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const QByteArray outer = nestedForms(w, font, limits::PDF_MAX_FORM_DEPTH);
  const int c = w.add(streamOf({}, "q 1 0 0 1 20 300 cm /Fm Do Q"));
  const int p = w.add("<< /Type /Page /Parent " + QByteArray::number(w.pagesObject()) +
                      " 0 R /MediaBox [0 0 300 400] /Resources << /XObject << /Fm " + outer +
                      " 0 R >> >> /Contents " + QByteArray::number(c) + " 0 R >>");
  w.setKids(QByteArray::number(p) + " 0 R", 1);
  const DocumentModel m = loadPdf(w.finish());
  EXPECT_EQ(m.text, u"profondo\n"_qs);
  EXPECT_TRUE(m.pdf->notes.partPages.empty());
}

} // namespace
} // namespace tessaro
