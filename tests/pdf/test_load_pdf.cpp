/*
 * Loads PDFs, mostly composed in memory and some read from the test data folder, and checks the
 * model that comes back: text in reading order, glyph positions, page numbers, pictures,
 * annotations, signatures and the message for a file that cannot be read. Content strings written
 * by hand count y from the bottom of the page, as PDF does, while the model counts it from the
 * top. Text offsets tie the model together: each text unit names its run, and role ranges point
 * into the same string. The tests that make a request fail load a good file afterwards, because
 * one bad request must not spoil the next.
 */
#include "pdf/pdf_client.h"

#include "pdf/pdf_model.h"
#include "pdf_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <gtest/gtest.h>

#include <future>
#include <map>

namespace tessaro {
namespace {

using namespace test;

QString damagedText() {
  return QStringLiteral("Non riesco ad aprire questo PDF: il file potrebbe essere danneggiato.");
}

// Gives the message of the UserError that loading raises, or a null string when the file loads. An
// exception of another type passes through and fails the calling test, so an internal error cannot
// pass for a refused file.
QString userError(const QByteArray &bytes) {
  try {
    loadPdf(bytes);
  } catch (const UserError &e) {
    return e.message();
  }
  return {};
}

// A calculator function nested deeper than MuPDF 1.21's parser survives, as a tint transform.
QByteArray crashingPdf() {
  constexpr int DEPTH = 300'000;
  QByteArray code = "{";
  // Each "1 { " opens a block and each "} if " closes one and runs it conditionally, so equal
  // repeat counts keep the braces balanced: a depth of 2 would give "{1 { 1 { } if } if }".
  code += QByteArray("1 { ").repeated(DEPTH);
  code += QByteArray("} if ").repeated(DEPTH);
  code += "}";
  PdfWriter w;
  const int fn = w.add("<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length " +
                       QByteArray::number(code.size()) + " >>\nstream\n" + code + "\nendstream");
  // The page fills a rectangle in the Separation colour space whose tint transform is the function
  // above, so reading the page leads to the function instead of leaving it as an unused object.
  w.addPage("/CS0 cs 1 scn 0 0 10 10 re f\n", {},
            "/ColorSpace << /CS0 [/Separation /Spot /DeviceGray " + QByteArray::number(fn) +
                " 0 R] >>");
  return w.finish();
}

// Rewrites a plain PDF with AES-128 encryption and passwords, using MuPDF directly. If MuPDF fails
// before the output buffer exists, the result is empty, which the caller has to check.
QByteArray encrypted(const QByteArray &plain) {
  fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  QByteArray out;
  fz_buffer *buf = nullptr;
  fz_output *o = nullptr;
  pdf_document *doc = nullptr;
  fz_try(ctx) {
    fz_stream *stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(plain.constData()),
                                    static_cast<size_t>(plain.size()));
    doc = pdf_open_document_with_stream(ctx, stm);
    // The document holds its own reference to the stream, so this one can go at once.
    fz_drop_stream(ctx, stm);
    pdf_write_options opts = pdf_default_write_options;
    opts.do_encrypt = PDF_ENCRYPT_AES_128;
    // The user password must not be empty: with only an owner password, a PDF opens without asking
    // for one.
    fz_strlcpy(opts.upwd_utf8, "user", sizeof opts.upwd_utf8);
    fz_strlcpy(opts.opwd_utf8, "owner", sizeof opts.opwd_utf8);
    buf = fz_new_buffer(ctx, 1024);
    o = fz_new_output_with_buffer(ctx, buf);
    pdf_write_document(ctx, doc, o, &opts);
    // Closing flushes what the output still holds into the buffer; the bytes are read only after
    // that.
    fz_close_output(ctx, o);
  }
  fz_catch(ctx) {}
  if (buf) {
    unsigned char *data = nullptr;
    const size_t n = fz_buffer_storage(ctx, buf, &data);
    // The data pointer belongs to the buffer, so the bytes are copied out before the buffer is
    // dropped.
    out = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(n));
  }
  fz_drop_output(ctx, o);
  fz_drop_buffer(ctx, buf);
  pdf_drop_document(ctx, doc);
  fz_drop_context(ctx);
  return out;
}

TEST(LoadPdf, TextRunsCarryExactGlyphPositions) {
  PdfWriter w;
  w.setInfo("<< /ModDate (D:20260305140700Z) /CreationDate (D:20200101000000Z) >>");
  // The last line is raw operators: y 230 from the bottom of a 400-point page is 170 from the top,
  // so it reads third, below the lines at 100 and 130. The -500 moves the pen 500/1000 x 12 = 6
  // points to the right.
  w.addPage(textAt(50, 100, 12, "Hello") + textAt(50, 130, 10, "A", 400, "F2") +
                "BT /F1 12 Tf 70 230 Td [(AV) -500 (x)] TJ ET\n",
            {}, {}, 300, 400);
  const DocumentModel m = loadPdf(w.finish());
  ASSERT_EQ(m.kind, DocKind::Pdf);
  EXPECT_EQ(m.text, u"Hello\nA\nAV x\n"_qs);
  EXPECT_EQ(m.hints, 1);
  ASSERT_TRUE(m.modified);
  // The modification date is the one taken; the creation date of 2020 is there to be passed over.
  EXPECT_EQ(*m.modified, QDateTime(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::utc()));
  const PdfContent &c = *m.pdf;
  ASSERT_EQ(c.pages.size(), 1u);
  EXPECT_EQ(c.pages[0], (PdfPage{300, 400}));
  // Four runs: "Hello", "A", "AV" and "x".
  ASSERT_EQ(c.items.size(), 4u);
  const TextRun &hello = c.items[0];
  EXPECT_NEAR(hello.x, 50, 1e-3);
  EXPECT_NEAR(hello.base, 100, 1e-3);
  EXPECT_NEAR(hello.fh, 12, 1e-3);
  EXPECT_LT(hello.top, hello.base - 6);
  // Five letters have six edges: each letter's start and the end of the last. The run's width is
  // therefore the last edge less the first.
  ASSERT_EQ(hello.xs.size(), 6u);
  // Helvetica's H advances 722 thousandths of an em, 8.664 points at size 12; the l below advances
  // 222, or 2.664 points.
  EXPECT_NEAR(hello.xs[1] - hello.xs[0], 0.722 * 12, 0.05); // H
  EXPECT_NEAR(hello.xs[3] - hello.xs[2], 0.222 * 12, 0.05); // l
  EXPECT_NEAR(hello.w, hello.xs[5] - 50, 1e-3);
  // The TJ gap of half an em cuts a run and gives a space.
  EXPECT_NEAR(c.items[3].x, c.items[2].x + c.items[2].w + 6, 0.05);
  EXPECT_EQ(c.cItem.size(), static_cast<size_t>(m.text.size()));
  // Unit 4 of the text is the "o", the fifth glyph of its run. Unit 5 is the line break, which
  // belongs to no run and so maps to -1.
  EXPECT_EQ(c.cIdx[4], 4);
  EXPECT_EQ(c.cItem[5], -1);
}

// Zone lines as lines: a raised letter in a footer line near the bottom stays where it stands;
// a column or footnote that runs on into the bottom zone stays in the body, before the footer.
TEST(LoadPdf, LinesNearThePageEdgesReadInOrder) {
  QList<QByteArray> pages;
  for (int p = 1; p <= 2; ++p) {
    QByteArray content = textAt(20, 20, 10, "Running head");
    const QByteArray word = p == 1 ? "first" : "second";
    for (int line = 0; line < 8; ++line) {
      // The lines stand at 300 to 370, so the last is only 15 points above the footer at 385,
      // close enough to be mistaken for part of it.
      content += textAt(20, 300 + line * 10, 9, word + " note, line " + QByteArray::number(line));
    }
    // The footer is three pieces, the middle one smaller and with its baseline 2 points higher;
    // they must join as "LATeX" without a space or a line of their own.
    content += textAt(20, 385, 8, "Typeset with L") + textAt(71, 383, 6, "A") +
               textAt(75, 385, 8, "TeX on page " + QByteArray::number(p));
    pages << content;
  }
  const DocumentModel m = loadPdf(pdfOfPages(pages));
  EXPECT_TRUE(m.text.contains(u"first note, line 7\nsecond note, line 0\n"_qs))
      << m.text.toStdString();
  EXPECT_TRUE(m.text.endsWith(u"second note, line 7\nTypeset with LATeX on page 2\n"_qs))
      << m.text.toStdString();
}

// The text layer of a scanned page: letters placed one by one in a tiny font stretched wide.
TEST(LoadPdf, StretchedLettersPlacedOneByOneReadAsWords) {
  // Helvetica's advances, in thousandths of an em, of the letters used.
  const std::map<char, double> advance = {{'A', 667}, {'P', 667}, {'L', 556},
                                          {'C', 722}, {'o', 556}, {'.', 278},
                                          {'t', 278}, {'e', 556}, {'d', 556}};
  QByteArray content;
  double x = 20;
  for (const char *word : {"APL", "Co.", "Pte", "Ltd"}) {
    for (const char *c = word; *c; ++c) {
      // A 1-point font stretched to 1000 percent is ten times wider than its size suggests: A
      // advances 0.667 x 10 = 6.67 points, which is why the advance is divided by 100 below.
      content += "BT /F1 1 Tf 1000 Tz " + QByteArray::number(x) + " 300 Td (" + QByteArray(1, *c) +
                 ") Tj ET\n";
      x += advance.at(*c) / 100 + 0.5; // stretched ten times, then a scanned letter's gap
    }
    // Words end up 6.5 points apart against 0.5 between letters, so only the wider gap may become
    // a space.
    x += 6;
  }
  EXPECT_EQ(loadPdf(pdfOfPages({content})).text, u"APL Co. Pte Ltd\n"_qs);
}

// TJ numbers are thousandths of the font size, so at 12 points -20 adds 0.24, -200 adds 2.4 and
// -400 adds 4.8. The gap inside "Observation" is 1.3 + 0.24 = 1.54 points and must not cut; the
// one before "two" is 6.1 and must, as must the 2.4 in the line without letter spacing.
TEST(LoadPdf, LetterSpacedWordsStayWhole) {
  // 12-point Helvetica spaced 1.3 points a letter, one pair kerned 0.24 points wider: the
  // run's own spacing measures its gaps, so the word is not cut there; plain text is not
  // affected, and a gap of a word space still parts words.
  const QByteArray content =
      "BT /F1 12 Tf 1.3 Tc 20 300 Td [(Obse) -20 (rvation)] TJ ET\n"
      "BT /F1 12 Tf 1.3 Tc 20 270 Td [(Obse) -20 (rvation) -400 (two)] TJ ET\n"
      "BT /F1 12 Tf 20 240 Td [(plain) -200 (text)] TJ ET\n";
  EXPECT_EQ(loadPdf(pdfOfPages({content})).text, u"Observation\nObservation two\nplain text\n"_qs);
}

// Text set at an angle, up or down the page, reads as its words, not one letter a line; its runs
// say they are turned and cover the text's box.
TEST(LoadPdf, TurnedTextReadsAsWords) {
  // The first matrix turns the baseline to run up the page, the second to run down it; the third
  // line has no turn.
  const QByteArray content = "BT /F1 12 Tf 0 1 -1 0 60 100 Tm (Turned up) Tj ET\n"
                             "BT /F1 12 Tf 0 -1 1 0 250 100 Tm (Turned down) Tj ET\n"
                             "BT /F1 12 Tf 100 200 Td (Upright) Tj ET\n";
  const DocumentModel m = loadPdf(pdfOfPages({content}));
  QStringList lines = m.text.trimmed().split(QLatin1Char('\n'));
  // Sorted, because the order of turned lines among upright ones is not what is tested here.
  lines.sort();
  EXPECT_EQ(lines.join(u'|'), "Turned down|Turned up|Upright");
  for (const TextRun &r : m.pdf->items) {
    const qsizetype at = static_cast<qsizetype>(&r - m.pdf->items.data());
    // A run is recognised by its first character: the first text unit that maps to the run must be
    // where "Upright" starts. The other runs must then be turned ones.
    const bool upright =
        m.text.indexOf(u"Upright"_qs) ==
        std::find(m.pdf->cItem.begin(), m.pdf->cItem.end(), at) - m.pdf->cItem.begin();
    EXPECT_EQ(r.rotated, !upright);
    if (!upright) {
      EXPECT_LT(r.w, 20); // one line's height across
      EXPECT_GT(r.h, 40); // its words along
    }
  }
}

// Text mode 3 paints nothing, 2 fills and then strokes, and 4 fills and adds to the clipping path.
// Each word must appear once, however many times its glyphs are used.
TEST(LoadPdf, InvisibleTextCountsAndDoubleDrawnTextOnce) {
  const QByteArray content = "BT /F1 12 Tf 3 Tr 20 300 Td (hidden) Tj ET\n"
                             "BT /F1 12 Tf 2 Tr 20 270 Td (outlined) Tj ET\n"
                             "BT /F1 12 Tf 4 Tr 20 240 Td (clipped) Tj ET\n";
  EXPECT_EQ(loadPdf(pdfOfPages({content})).text, u"hidden\noutlined\nclipped\n"_qs);
}

// The footers differ only in their number and still count as one running line. The header stays at
// the start and the last page's footer at the end, with the bodies joined between them.
TEST(LoadPdf, HeadersAndFootersOnceAcrossPages) {
  QList<QByteArray> pages;
  for (int p = 1; p <= 3; ++p) {
    pages << textAt(20, 20, 10, "Annual report") +
                 textAt(20, 200, 12, "Body " + QByteArray::number(p)) +
                 textAt(20, 390, 10, "Page " + QByteArray::number(p) + " of 3");
  }
  EXPECT_EQ(loadPdf(pdfOfPages(pages)).text,
            u"Annual report\nBody 1\nBody 2\nBody 3\nPage 3 of 3\n"_qs);
}

// The text of each page-number range of a model.
QStringList pageNumbers(const DocumentModel &m) {
  QStringList out;
  for (const RoleRange &r : m.roles) {
    EXPECT_EQ(r.role, TextRole::PageNumber);
    // A range is half open, from s up to but not including e, in units of the text.
    out << m.text.mid(r.s, r.e - r.s);
  }
  return out;
}

TEST(LoadPdf, PageNumbersOfRunningLinesAreMarked) {
  struct Case {
    const char *what;
    QList<QByteArray> headers, footers;
    QStringList expected;
  };
  // Only the last page's footer stays in the text, so "Pagina 3 di 3" yields two ranges, page and
  // count, and "- 7 -" yields one. The chapter numbers go 1, 1, 2 and do not rise with the pages,
  // so they yield none.
  const Case cases[] = {
      {"page and count, a year that is neither",
       {"Report 2024", "Report 2024", "Report 2024"},
       {"Pagina 1 di 3", "Pagina 2 di 3", "Pagina 3 di 3"},
       {u"3"_qs, u"3"_qs}},
      {"numbers that start further on", {}, {"- 5 -", "- 6 -", "- 7 -"}, {u"7"_qs}},
      {"a chapter number is no page number", {}, {"Chapter 1", "Chapter 1", "Chapter 2"}, {}},
      {"one page of one", {}, {"1 / 1"}, {u"1"_qs, u"1"_qs}},
      {"one page with an address", {}, {"Via Roma 12"}, {}},
  };
  for (const Case &c : cases) {
    QList<QByteArray> pages;
    // The footers set the number of pages, so a case that has headers needs as many of them as
    // footers.
    for (qsizetype p = 0; p < c.footers.size(); ++p) {
      pages << (c.headers.isEmpty() ? QByteArray() : textAt(20, 20, 10, c.headers[p])) +
                   textAt(20, 200, 12, "Item 3 of 12, page " + QByteArray::number(p + 1)) +
                   textAt(20, 390, 10, c.footers[p]);
    }
    const DocumentModel m = loadPdf(pdfOfPages(pages));
    EXPECT_EQ(pageNumbers(m), c.expected) << c.what << ": " << m.text.toStdString();
  }
}

TEST(LoadPdf, VisualItemsOfAnnotationsAndPictures) {
  PdfWriter w;
  const QByteArray cms = [] {
    QFile f(QStringLiteral(TESSARO_PDF_TEST_DATA "/rossi.cms.hex"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is hex text, ready to stand between the angle brackets of /Contents; trimming
    // removes a final line break.
    return f.readAll().trimmed();
  }();
  const int sigDict = w.add("<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 100 200 300] "
                            "/Contents <" +
                            cms + "000000> /M (D:20250301120000Z) >>");
  QList<int> annots;
  annots << w.add("<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] >>");
  annots << w.add("<< /Type /Annot /Subtype /Popup /Rect [10 10 50 50] >>");
  annots << w.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 50 50] >>");
  annots << w.add(
      "<< /Type /Annot /Subtype /Stamp /Rect [100 300 160 340] /Contents (Approved) >>");
  annots << w.add("<< /Type /Annot /Subtype /Square /Rect [10 10 12 50] >>");
  const int box = w.add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Firma1) /V " +
                        QByteArray::number(sigDict) + " 0 R /Rect [0 0 0 0] >>");
  annots << box;
  w.addField(box);
  // Three pictures are drawn but two are expected: the one 14 points wide is left out, while those
  // of 14.5 by 14.5 are kept.
  w.addPage(textAt(20, 50, 12, "Signed") + imageAt(20, 100, 14, 30) + imageAt(20, 150, 14.5, 14.5) +
                imageAt(40, 150, 14.5, 14.5),
            annots);
  const DocumentModel m = loadPdf(w.finish());
  ASSERT_EQ(m.pdf->sigs.size(), 1u);
  EXPECT_EQ(m.pdf->sigs[0].name, u"Mario Rossi"_qs);
  EXPECT_EQ(m.pdf->sigs[0].field, u"Firma1"_qs);
  std::vector<QString> kinds;
  for (const VisualItem &v : m.vis) {
    kinds.push_back(visualKindName(v.kind, v.subtype));
  }
  // The link, the popup and the text field give no item. Annotations come first, in the order of
  // the page's list, and pictures after them.
  EXPECT_EQ(kinds,
            (std::vector<QString>{u"Stamp"_qs, u"Square"_qs, u"sig"_qs, u"img"_qs, u"img"_qs}));
  const VisualItem &stamp = m.vis[0];
  EXPECT_EQ(stamp.text, u"Approved"_qs);
  // From the bottom, 300 to 340 on a 400-point page becomes 60 to 100 from the top.
  EXPECT_EQ(stamp.r, (Rect{100, 60, 160, 100})); // y flipped into page space
  EXPECT_TRUE(stamp.visible);
  // The square is only 2 points wide and the signature's box has no area; both stay in the list
  // but count as not visible.
  EXPECT_FALSE(m.vis[1].visible);
  EXPECT_FALSE(m.vis[2].visible);
  ASSERT_TRUE(m.vis[2].sig);
  EXPECT_EQ(m.vis[2].sig->name, u"Mario Rossi"_qs);
  EXPECT_EQ(m.vis[2].field, u"Firma1"_qs);
  EXPECT_NEAR(m.vis[3].r.x0, 20, 1e-3);
  EXPECT_NEAR(m.vis[3].r.y1, 164.5, 1e-3);
}

TEST(LoadPdf, PicturesInFormsUseTheFormMatrix) {
  PdfWriter w;
  const int image = w.add("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                          "/DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream");
  const QByteArray formContent = "q 20 0 0 20 0 0 cm /Im2 Do Q";
  const int form =
      w.add("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 10 10] "
            "/Resources << /XObject << /Im2 " +
            QByteArray::number(image) + " 0 R >> >> /Length " +
            QByteArray::number(formContent.size()) + " >>\nstream\n" + formContent + "\nendstream");
  w.addPage("/Fm1 Do\n" + imageAt(200, 0, 15, 15), {},
            "/XObject << /Fm1 " + QByteArray::number(form) + " 0 R /Im1 " +
                QByteArray::number(image) + " 0 R >>");
  const DocumentModel m = loadPdf(w.finish());
  ASSERT_EQ(m.vis.size(), 2u);
  // The image's unit square grows to 20 by 20, then the form's matrix doubles it and shifts it by
  // 10, giving 10 to 50 on both axes, or 350 to 390 from the top.
  EXPECT_EQ(m.vis[0].r, (Rect{10, 400 - 50, 50, 400 - 10}));
  // Drawn after the form, this picture must keep its own place, untouched by the form's matrix.
  EXPECT_EQ(m.vis[1].r, (Rect{200, 0, 215, 15}));
}

TEST(LoadPdf, PicturesCarryADigestOfTheirData) {
  PdfWriter w;
  // Adds a one-pixel picture and returns its object number as text. The byte must not be zero,
  // which would end the C string and leave the stream without its data.
  auto image = [&](const char *data) {
    return QByteArray::number(
        w.add("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
              "/BitsPerComponent 8 /Length 1 >>\nstream\n" +
              QByteArray(data) + "\nendstream"));
  };
  const QByteArray resources =
      "/XObject << /A " + image("\x10") + " 0 R /B " + image("\x20") + " 0 R >>";
  w.addPage("q 30 0 0 30 20 20 cm /A Do Q q 30 0 0 30 100 100 cm /B Do Q\n", {}, resources);
  w.addPage("q 30 0 0 30 20 200 cm /A Do Q\n", {}, resources);
  const DocumentModel m = loadPdf(w.finish());
  ASSERT_EQ(m.vis.size(), 3u);
  const std::vector<quint64> &d = m.pdf->digests;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NE(d[0], 0u);
  EXPECT_EQ(d[0], d[2]); // A on both pages
  EXPECT_NE(d[0], d[1]);
}

TEST(LoadPdf, RefusesPasswordAndDamagedFiles) {
  const QByteArray plain = pdfOfPages({textAt(20, 50, 12, "secret")});
  const QByteArray locked = encrypted(plain);
  // Empty input gives the damaged-file message, so a failed encryption would otherwise show up
  // below as a wrong message about the password.
  ASSERT_FALSE(locked.isEmpty());
  EXPECT_EQ(userError(locked), u"Il PDF è protetto da password."_qs);
  EXPECT_EQ(userError("this is not a PDF at all"), damagedText());
  EXPECT_EQ(userError({}), damagedText());
}

TEST(LoadPdf, EmptyPagesGiveALineBreak) {
  const DocumentModel m = loadPdf(pdfOfPages({""}));
  EXPECT_EQ(m.text, u"\n"_qs);
  // The line break that stands for the empty page comes from no run.
  EXPECT_EQ(m.pdf->cItem, (std::vector<int32_t>{-1}));
}

TEST(PdfHelper, CrashOrTimeoutFailsTheRequestAndTheNextOneWorks) {
  const QByteArray good = pdfOfPages({textAt(20, 50, 12, "fine")});
  EXPECT_EQ(userError(crashingPdf()), damagedText());
  EXPECT_EQ(loadPdf(good).text, u"fine\n"_qs);
  // The last argument leaves hardly any time to answer. Whether the helper dies or the time runs
  // out first, the caller must get a UserError.
  EXPECT_THROW(askPdfHelper(PdfRequest::Load, encodeLoadRequest({0, crashingPdf()}), 1), UserError);
  EXPECT_EQ(loadPdf(good).text, u"fine\n"_qs);
}

TEST(PdfHelper, TwoSidesReadAtTheSameTime) {
  const QByteArray left = pdfOfPages({textAt(20, 50, 12, "left")});
  const QByteArray right = pdfOfPages({textAt(20, 50, 12, "right")});
  // The async policy is needed: a deferred task would run only at get(), and the two files would
  // be read one after the other.
  auto a = std::async(std::launch::async, [&] { return loadPdf(left).text; });
  auto b = std::async(std::launch::async, [&] { return loadPdf(right).text; });
  EXPECT_EQ(a.get(), u"left\n"_qs);
  EXPECT_EQ(b.get(), u"right\n"_qs);
}

// A missing file is reported but does not stop the test here, since a fatal assertion cannot be
// used in a function that returns a value; the bytes are then empty.
QByteArray fixture(const char *name) {
  QFile f(QStringLiteral(TESSARO_PDF_TEST_DATA "/") + QString::fromLatin1(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

TEST(LoadPdf, OfficeExportReadsColumnsInOrderWithFurnitureOnce) {
  const DocumentModel m = loadPdf(fixture("two_columns_a.pdf"));
  ASSERT_EQ(m.pdf->pages.size(), 3u);
  EXPECT_EQ(m.text.count(u"Quarterly review of the Greek letters"_qs), 1);
  EXPECT_TRUE(m.text.startsWith(u"Quarterly review of the Greek letters\n"_qs));
  EXPECT_TRUE(m.text.endsWith(u"Closing words after the columns.\nPage 3 of 3\n"_qs));
  EXPECT_EQ(m.text.count(u"Page "_qs), 1);
  // Every paragraph whole and in order, across columns and pages.
  qsizetype at = 0;
  for (int p = 1; p <= 18; ++p) {
    // The space after the number keeps "Paragraph 1 " from matching paragraph 10. Each search
    // starts at the previous match, so a paragraph out of order is not found, and -1 fails the
    // check below even while at is 0.
    const qsizetype next = m.text.indexOf(QStringLiteral("Paragraph %1 ").arg(p), at);
    ASSERT_GT(next, at - 1) << p;
    at = next;
  }
  EXPECT_TRUE(m.text.contains(u"Paragraph 4 epsilon zeta eta theta iota kappa lambda"_qs));
  ASSERT_EQ(m.vis.size(), 1u);
  EXPECT_EQ(m.vis[0].kind, VisualKind::Image);
  // The picture is 4 cm wide: 4 / 2.54 x 72 is about 113.4 points.
  EXPECT_NEAR(m.vis[0].r.width(), 4 / 2.54 * 72, 0.5);

  const DocumentModel b = loadPdf(fixture("two_columns_b.pdf"));
  QStringList wa = m.text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
  QStringList wb = b.text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
  // The second file has one word more. With it removed, the words pair up by position, and
  // splitting at white space keeps different line breaks from counting as changes.
  wb.removeOne(u"revised"_qs);
  ASSERT_EQ(wa.size(), wb.size());
  QStringList changed;
  for (qsizetype i = 0; i < wa.size(); ++i) {
    if (wa[i] != wb[i]) {
      changed << wa[i] + u'>' + wb[i];
    }
  }
  EXPECT_EQ(changed, (QStringList{u"42>57"_qs, u"kappa>KAPPA"_qs}));
  // Page indexes start at 0, so this is the third page; at scale 1 a point is a pixel, give or
  // take rounding.
  const PdfPagePixels page = drawPdfPage(*b.pdf, 2, 1);
  EXPECT_NEAR(page.width, b.pdf->pages[2].w, 1);
  EXPECT_NEAR(page.height, b.pdf->pages[2].h, 1);
}

TEST(LoadPdf, OfficeExportWithFootnotesKeepsNotesWholeAndFurnitureOnce) {
  const DocumentModel m = loadPdf(fixture("footnotes.pdf"));
  EXPECT_TRUE(m.text.startsWith(u"Study of the notes\n"_qs));
  EXPECT_TRUE(m.text.endsWith(u"\nPage 2 of 2\n"_qs));
  EXPECT_EQ(m.text.count(u"Page "_qs), 1);
  EXPECT_EQ(pageNumbers(m), (QStringList{u"2"_qs, u"2"_qs}));
  EXPECT_TRUE(m.text.contains(u"Set in LATeX style by the closing paragraph"_qs));
  const QStringList words = {u"alpha"_qs,   u"beta"_qs,  u"gamma"_qs,  u"delta"_qs,
                             u"epsilon"_qs, u"zeta"_qs,  u"eta"_qs,    u"theta"_qs,
                             u"iota"_qs,    u"kappa"_qs, u"lambda"_qs, u"omicron"_qs};
  for (int n = 1; n <= 14; ++n) {
    QStringList note;
    for (int k = 0; k < 22; ++k) {
      // Note n starts at word 3n modulo 12 and goes round the list for 22 words: note 1 starts at
      // "delta" and ends at "alpha". Notes 1, 5, 9 and 13 share the same words, so the number in
      // front tells them apart.
      note << words[(n * 3 + k) % words.size()];
    }
    // The note is sought as one string joined by spaces, so a line break or a running line in the
    // middle of it fails the check.
    EXPECT_TRUE(m.text.contains(QStringLiteral("Footnote %1 ").arg(n) + note.join(u' ')))
        << "footnote " << n;
  }
}

} // namespace
} // namespace tessaro
