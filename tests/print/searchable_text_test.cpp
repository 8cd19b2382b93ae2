// The exported comparison as pdftotext reads it: every word of a Word side in every script, in
// reading order, whatever shaping made of its glyphs; a PDF side keeps the text of its own file;
// the text of a band of a Word page is on the sheet that shows it, not on the others too.
#include "print/pdf_export.h"
#include "print/pdf_text_layer.h"
#include "print/print_paint.h"

#include "compared_pair.h"
#include "support/docx_builder.h"

#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tessaro {
namespace {

using test::Compared;
using test::File;

// The paragraphs of scripts.html, from which LibreOffice made scripts.docx and scripts.pdf.
struct Script {
  const char *name, *text;
  bool shaped; // its glyphs are not the fonts' own for its characters, or it has marks
};
const Script SCRIPTS[] = {
    {"Latin", "Latino: Contratto di sottoscrizione dell’ufficio affidabile", false},
    {"Greek", "Greco: Όλοι οι άνθρωποι γεννιούνται ελεύθεροι", false},
    {"Cyrillic", "Cirillico: Все люди рождаются свободными", false},
    {"Arabic", "يولد جميع الناس أحرارا متساوين في الكرامة والحقوق", true},
    {"Hebrew", "כל בני האדם נולדו בני חורין ושווים בערכם", false},
    {"Devanagari", "सभी मनुष्यों को गौरव और अधिकारों के मामले में जन्मजात स्वतन्त्रता प्राप्त है", true},
    {"Malayalam",
     "മനുഷ്യരെല്ലാവരും തുല്യാവകാശങ്ങളോടും അന്തസ്സോടും "
     "സ്വാതന്ത്ര്യത്തോടുംകൂടി ജനിച്ചിട്ടുള്ളവരാണ്",
     true},
    {"Tamil", "மனிதப் பிறவியினர் சகலரும் சுதந்திரமாகவே பிறக்கின்றனர்", true},
    {"Thai", "มนุษย์ทั้งหลายเกิดมามีอิสระและเสมอภาคกัน", true},
    {"Chinese", "人人生而自由，在尊严和权利上一律平等。", false},
    {"Japanese", "すべての人間は、生まれながらにして自由であり", false},
    {"Arabic with Latin", "في عام 2024 وقع Mario Rossi العقد مع الشركة", true},
    {"Latin with Arabic", "Il signor Rossi ha firmato العقد الجديد il 5 marzo", true},
};

bool hasPdftotext() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QByteArray fixture(const char *name) {
  QFile f(QStringLiteral(TESSARO_TEST_DATA "/print/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// pdftotext of a PDF, or of sheets [first, last] of it, with the marks it adds around
// right-to-left text taken out and every kind of space a plain one.
QString pdftotext(const QByteArray &pdf, int first = 0, int last = 0) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("in.pdf"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
  f.close();
  QStringList args;
  if (first > 0) {
    args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
         << QString::number(last);
  }
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
  EXPECT_TRUE(p.waitForFinished(60'000));
  QString text;
  for (const QChar c : QString::fromUtf8(p.readAllStandardOutput())) {
    const char16_t u = c.unicode();
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
        u == 0x200F) {
      continue;
    }
    text += c.isSpace() ? QChar(u' ') : c;
  }
  return text;
}

QStringList words(const QString &text) { return text.split(u' ', Qt::SkipEmptyParts); }

TEST(SearchableText, EveryWordOfAWordSideIsFoundInEveryScript) {
  if (!hasPdftotext()) {
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  const Compared c(File{"scritture.docx", fixture("scripts.docx")},
                   File{"scritture.pdf", fixture("scripts.pdf")});
  for (const PrintLayout layout : {PrintLayout::Original, PrintLayout::Both}) {
    const QString text = pdftotext(comparisonPdf(c.source, layout));
    for (const Script &s : SCRIPTS) {
      for (const QString &w : words(QString::fromUtf8(s.text))) {
        EXPECT_TRUE(text.contains(w)) << s.name << ": " << w.toStdString() << "\n"
                                      << text.toStdString();
      }
    }
    // The glyphs drawn for the eye give no characters of their own.
    EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](QChar ch) {
      return ch.category() == QChar::Other_PrivateUse;
    })) << text.toStdString();
    // Reading order: each paragraph comes out as one line, its words in their order.
    for (const char *line : {SCRIPTS[3].text, SCRIPTS[5].text}) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    }
  }
}

TEST(SearchableText, APdfSideKeepsTheTextOfItsOwnFile) {
  if (!hasPdftotext()) {
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  const QByteArray source = fixture("scripts.pdf");
  const Compared c(File{"scritture.docx", fixture("scripts.docx")}, File{"scritture.pdf", source});
  const QString text = pdftotext(comparisonPdf(c.source, PrintLayout::New));
  const QStringList own = words(pdftotext(source));
  ASSERT_GT(own.size(), 60);
  for (const QString &w : own) {
    EXPECT_TRUE(text.contains(w)) << w.toStdString();
  }
}

// The sheets drawn by QPdfWriter, with the text kept for readers or not, in grey by pdftoppm.
QImage sheetImage(const Compared &c, bool searchable) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
  {
    QPdfWriter writer(pdf);
    writer.setResolution(96);
    PaintHooks hooks;
    hooks.searchableText = searchable;
    paintComparison(writer, planPrint(c.source, PrintLayout::Original), c.source, hooks);
  }
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
           QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, dir.filePath("sheet")});
  EXPECT_TRUE(p.waitForFinished(60'000));
  return QImage(dir.filePath(QStringLiteral("sheet.png")));
}

TEST(SearchableText, TheSheetLooksTheSameAsWithoutTheTextForReaders) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  }
  const Compared c(File{"scritture.docx", fixture("scripts.docx")},
                   File{"scritture.docx", fixture("scripts.docx")});
  const QImage plain = sheetImage(c, false), searchable = sheetImage(c, true);
  ASSERT_FALSE(plain.isNull());
  ASSERT_EQ(plain.size(), searchable.size());
  // The glyphs may stand a fraction of a pixel apart, never change their shape.
  int differing = 0, inked = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      differing += std::abs(qGray(plain.pixel(x, y)) - qGray(searchable.pixel(x, y))) > 96;
      inked += qGray(searchable.pixel(x, y)) < 128;
    }
  }
  EXPECT_GT(inked, 5000);
  EXPECT_EQ(differing, 0);
}

// The lines of a Word page and their middles, in page pixels, from its drawing for a PDF.
struct Lines {
  std::vector<double> drawn, outlined, searchable;
};

Lines linesOf(const PdfWordPage &page) {
  Lines out;
  for (const PlacedBox &b : page.content->boxes) {
    for (const WordText &t : b.box->texts) {
      for (int i = t.line0; i < t.line1; ++i) {
        const ShapedLine &line = t.text->lines[static_cast<size_t>(i)];
        if (!line.spans.empty()) {
          out.drawn.push_back((b.at + t.at).y() + line.y + line.h / 2);
        }
      }
    }
  }
  for (const OutlinedLine &o : page.outlined) {
    const double middle = o.at.y() + o.line->y + o.line->h / 2;
    (o.searchable ? out.searchable : out.outlined).push_back(middle);
  }
  return out;
}

// A page cut into bands gives each line's text to the band that holds its middle: the lines
// beyond the band are not drawn there, and one cut through is drawn without its text.
TEST(SearchableText, ABandKeepsTheTextOfTheLinesItHolds) {
  QString body;
  for (int i = 0; i < 30; ++i) {
    body += QStringLiteral("<w:p><w:r><w:t>riga%1 del documento</w:t></w:r></w:p>").arg(i);
  }
  const QByteArray docx = test::minimalDocx(body);
  const Compared c(File{"a.docx", docx}, File{"b.docx", docx});
  const std::shared_ptr<const WordPageContent> &page = c.pages[0].pages.at(0).word;
  ASSERT_TRUE(page);
  PdfFonts fonts;
  const Lines whole = linesOf(pdfWordPage(page, 0, c.pages[0].pages[0].size.height(), fonts));
  ASSERT_EQ(whole.drawn.size(), 30u);
  EXPECT_TRUE(whole.outlined.empty() && whole.searchable.empty()); // Latin reads back as it is

  // A band from just below the middle of the third line to the middle of the eleventh.
  const double top = whole.drawn[2] + 0.5, bottom = whole.drawn[10];
  const Lines band = linesOf(pdfWordPage(page, top, bottom, fonts));
  EXPECT_EQ(band.drawn.size(), 7u); // lines 4 to 10
  for (const double y : band.drawn) {
    EXPECT_TRUE(y >= top && y < bottom) << y;
  }
  // The third line is cut by the top, the eleventh by the bottom: drawn, their text elsewhere.
  EXPECT_EQ(band.outlined.size(), 2u);
  EXPECT_TRUE(band.searchable.empty());
}

// Shaped lines are outlined with their text; the others keep their glyphs as text.
TEST(SearchableText, OnlyLinesWhoseGlyphsLoseTheirTextAreOutlined) {
  const Compared c(File{"scritture.docx", fixture("scripts.docx")},
                   File{"scritture.docx", fixture("scripts.docx")});
  PdfFonts fonts;
  const PagePlan &first = c.pages[0].pages.at(0);
  const PdfWordPage page = pdfWordPage(first.word, 0, first.size.height(), fonts);
  std::vector<QString> outlined;
  for (const OutlinedLine &o : page.outlined) {
    EXPECT_TRUE(o.searchable);
    outlined.push_back(o.line->text);
  }
  const auto isOutlined = [&](const Script &s) {
    const QString start = words(QString::fromUtf8(s.text)).first();
    return std::any_of(outlined.begin(), outlined.end(),
                       [&](const QString &t) { return t.startsWith(start); });
  };
  for (const Script &s : SCRIPTS) {
    EXPECT_EQ(isOutlined(s), s.shaped) << s.name;
  }
}

} // namespace
} // namespace tessaro
