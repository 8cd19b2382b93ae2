// Tables laid out and painted as the file sets them: row heights with their lines, set heights,
// alignment in the cell and on the page, merges as one cell, styled header rows.
#include "painted_page.h"
#include "word_fixture.h"

#include "views/page_painter.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

constexpr double MARGIN = 96; // 1440 twips
constexpr double TEXT_W = 794 - 2 * MARGIN;

// The six sides of a table, all alike.
QString sides(const char *val, int sz, const char *color = "000000") {
  QString out;
  for (const char *s : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    out += QStringLiteral(R"(<w:%1 w:val="%2" w:sz="%3" w:color="%4"/>)")
               .arg(QLatin1String(s), QLatin1String(val))
               .arg(sz)
               .arg(QLatin1String(color));
  }
  return out;
}

QString lines(const char *val, int sz, const char *color = "000000") {
  return QStringLiteral("<w:tblBorders>%1</w:tblBorders>").arg(sides(val, sz, color));
}

QString cell(const QString &text, const QString &tcPr = {}) {
  return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>").arg(tcPr, para(run(text)));
}

QString table(const QString &tblPr, const QString &rows) {
  return QStringLiteral("<w:tbl><w:tblPr>%1</w:tblPr>%2</w:tbl>").arg(tblPr, rows);
}

// The box of a word's letters on the page.
QRectF boxOf(const Drawn &d, const QString &word) {
  const int at = static_cast<int>(d.a.m.text.indexOf(word));
  const auto first = wordCharBox(d.left, at);
  const auto last = wordCharBox(d.left, at + static_cast<int>(word.size()) - 1);
  EXPECT_TRUE(first && last) << word.toStdString();
  return first && last ? first->rect.united(last->rect) : QRectF();
}

TEST(WordTableLayout, RowsAreAsTallAsTheirTextLinesAndSetHeights) {
  const auto plain = drawOne(table({}, QStringLiteral("<w:tr>%1</w:tr><w:tr>%2</w:tr>")
                                           .arg(cell("uno"), cell("due"))));
  const double line = boxOf(*plain, "due").top() - boxOf(*plain, "uno").top();
  EXPECT_NEAR(boxOf(*plain, "uno").top(), MARGIN, 4) << "no room above a table without lines";
  struct Case {
    const char *what;
    QString tblPr, trPr;
    double pitch; // from the first row's text to the second's
  };
  const Case cases[] = {
      {"a 3 pt line above each row", lines("single", 24), {}, line + 4},
      {"a hairline", lines("single", 4), {}, line + 4 / 6.0},
      {"a double line of three half points", lines("double", 4), {}, line + 2},
      {"at least 800 twips", {}, R"(<w:trHeight w:val="800"/>)", 800 / 15.0},
      {"at least less than the text", {}, R"(<w:trHeight w:val="100"/>)", line},
      {"exactly 200 twips", {}, R"(<w:trHeight w:val="200" w:hRule="exact"/>)", 200 / 15.0},
      {"top and bottom cell margins",
       R"(<w:tblCellMar><w:top w:w="150" w:type="dxa"/><w:bottom w:w="75" w:type="dxa"/>)"
       R"(</w:tblCellMar>)",
       {}, line + 15},
  };
  for (const Case &c : cases) {
    const auto d = drawOne(table(c.tblPr, QStringLiteral("<w:tr><w:trPr>%1</w:trPr>%2</w:tr>"
                                                         "<w:tr>%3</w:tr>")
                                              .arg(c.trPr, cell("uno"), cell("due"))));
    EXPECT_NEAR(boxOf(*d, "due").top() - boxOf(*d, "uno").top(), c.pitch, 0.2) << c.what;
  }
}

TEST(WordTableLayout, CellsAlignTheirTextAndTablesStandWhereTheySay) {
  const QString grid =
      QStringLiteral(R"(<w:tblGrid><w:gridCol w:w="1500"/><w:gridCol w:w="1500"/></w:tblGrid>)");
  const QString tall = para(run("a")) + para(run("b")) + para(run("c")) + para(run("d"));
  const auto d = drawOne(table(
      lines("single", 4) + R"(<w:jc w:val="center"/>)",
      grid + QStringLiteral("<w:tr><w:tc>%1</w:tc>%2</w:tr>")
                 .arg(tall, cell("mid", R"(<w:vAlign w:val="center"/>)"))));
  const QRectF a = boxOf(*d, "a"), dd = boxOf(*d, "d"), mid = boxOf(*d, "mid");
  EXPECT_NEAR(mid.center().y(), (a.top() + dd.bottom()) / 2, 1.5) << "centred in the row";
  const double left = MARGIN + (TEXT_W - 3000 / 15.0) / 2;
  EXPECT_NEAR(a.left(), left + 108 / 15.0, 1) << "a centred table";

  // Word 2013 on; in older files (and those without a mode, Word 2007's) a left-aligned table
  // stands its first cell's left margin left of its indent: the cell's text at the indent.
  struct Case {
    const char *mode;
    double shift;
  };
  for (const Case &c : {Case{"15", 0}, Case{"14", 108 / 15.0}, Case{nullptr, 108 / 15.0}}) {
    DocxParts parts{table(R"(<w:tblInd w:w="720" w:type="dxa"/>)",
                          grid + QStringLiteral("<w:tr>%1%2</w:tr>").arg(cell("x"), cell("y"))),
                    {}, {}, {}, {}, {}};
    if (c.mode) {
      parts.extra.emplace_back(
          QStringLiteral("word/settings.xml"),
          QStringLiteral(R"(<w:settings xmlns:w="%1"><w:compat><w:compatSetting )"
                         R"(w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/)"
                         R"(office/word" w:val="%2"/></w:compat></w:settings>)")
              .arg(QString::fromUtf8(W), QLatin1String(c.mode))
              .toUtf8());
    }
    const auto indented = drawOne(parts);
    const char *what = c.mode ? c.mode : "no mode";
    EXPECT_NEAR(boxOf(*indented, "x").left(), MARGIN + 48 + 108 / 15.0 - c.shift, 0.5) << what;
    EXPECT_NEAR(boxOf(*indented, "y").left(), MARGIN + 48 + 100 + 108 / 15.0 - c.shift, 0.5)
        << what;
  }
}

TEST(WordTableLayout, AnAutofitTableIsMeasuredBeforeItsRowsWithoutLosingTheirMarks) {
  // Without a grid the columns come from the cells' text, measured before any row is placed.
  const auto rows = [](const char *changed) {
    return table(lines("single", 4), QStringLiteral("<w:tr>%1%2</w:tr><w:tr>%3%4</w:tr>")
                                         .arg(cell("corto"), cell("unaparolamoltopiulunga"),
                                              cell(changed), cell("fine")));
  };
  const auto d = drawPair(rows("vecchio"), rows("nuovo"));
  const QRectF shortWord = boxOf(*d, "corto"), longWord = boxOf(*d, "unaparolamoltopiulunga");
  const QRectF fine = boxOf(*d, "fine"), old = boxOf(*d, "vecchio");
  EXPECT_NEAR(fine.left(), longWord.left(), 0.5) << "one column under the other";
  EXPECT_GT(longWord.left(), std::max(shortWord.right(), old.right())) << "no overlap";
  EXPECT_GT(TEXT_W + MARGIN - longWord.right(), longWord.left() - shortWord.left())
      << "the columns share the width by their text";
  const std::vector<PageMark> marks = marksOf(d->left, MarkKind::Mark);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks[0].box.rect.contains(old.center())) << "the removed word is marked";
}

TEST(WordTableLayout, AVerticalMergeIsOneCellAcrossItsRows) {
  const QString restart = R"(<w:vMerge w:val="restart"/><w:vAlign w:val="bottom"/>)";
  const QString longText = para(run("uno")) + para(run("due")) + para(run("tre"));
  const auto d = drawOne(table(
      lines("single", 4),
      QStringLiteral("<w:tr><w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>%3</w:tr><w:tr>%4%5</w:tr>")
          .arg(restart, longText, cell("alto"), cell("", "<w:vMerge/>"), cell("basso"))));
  const QRectF alto = boxOf(*d, "alto"), basso = boxOf(*d, "basso"), tre = boxOf(*d, "tre");
  EXPECT_NEAR(basso.top() - alto.top(), alto.height() + 4 / 6.0, 1)
      << "the merge's text does not stretch the first row";
  EXPECT_GT(tre.bottom(), basso.bottom() - 1) << "the last row holds what the merge needs";
  const WordBox &box = *bodyOf(d->left.pages[0], d->left)[0]->box;
  for (const WordRule &r : box.rules) {
    if (r.line.dy() == 0 && r.line.x1() < alto.left() - MARGIN - 20) {
      EXPECT_TRUE(r.line.y1() < 2 || r.line.y1() > box.h - 2) << "no line inside the merge";
    }
  }
}

TEST(WordTableLayout, AStyledHeaderIsPaintedNavyWithWhiteTextAndItsLines) {
  const QString style = QStringLiteral(
      R"(<w:style w:type="table" w:styleId="Navy"><w:tblPr><w:tblBorders>%1</w:tblBorders>)"
      R"(</w:tblPr><w:tblStylePr w:type="firstRow"><w:rPr><w:color w:val="FFFFFF"/></w:rPr>)"
      R"(<w:tcPr><w:shd w:val="clear" w:fill="1F3864"/></w:tcPr></w:tblStylePr></w:style>)")
                            .arg(sides("single", 24, "FF0000"));
  const QString rows =
      QStringLiteral(R"(<w:tr><w:trPr><w:trHeight w:val="900"/></w:trPr>%1%2</w:tr>)"
                     R"(<w:tr>%3%4</w:tr>)")
          .arg(cell("HEADERWORD"), cell("second"), cell("bodyword"), cell("more"));
  const auto d = drawOne(DocxParts{
      table(R"(<w:tblStyle w:val="Navy"/><w:tblLook w:firstRow="1"/>)"
            R"(<w:tblBorders><w:insideV w:val="nil"/></w:tblBorders>)",
            rows), style, {}, {}, {},
      {}});
  const QImage img = painted(d->left.pages[0]);
  const QRectF head = boxOf(*d, "HEADERWORD");
  int white = 0, navy = 0;
  for (int y = qCeil(head.top()); y < head.bottom(); ++y) {
    for (int x = qCeil(head.left()); x < head.right(); ++x) {
      const QColor c(img.pixel(x, y));
      white += c.lightness() > 200;
      navy += c == QColor(0x1f, 0x38, 0x64);
    }
  }
  EXPECT_GT(white, 20) << "the header's text is drawn white";
  EXPECT_GT(navy, 20) << "on the navy fill";
  // The 3 pt red line above the table: four rows of red over the first cell.
  const QRectF body = boxOf(*d, "bodyword");
  const int x = qRound(body.left() + 10);
  int red = 0;
  for (int y = qFloor(head.top()) - 12; y < head.top(); ++y) {
    red += QColor(img.pixel(x, y)) == QColor(Qt::red);
  }
  EXPECT_EQ(red, 4);
  // Under the text the row is navy from side to side (the table takes the style's lines but
  // those between columns): the cells' fills meet without a seam.
  const int under = qRound(head.top() + 40);
  const QRectF second = boxOf(*d, "second");
  for (int across = qRound(head.left()); across < second.left() + 10; ++across) {
    EXPECT_EQ(QColor(img.pixel(across, under)), QColor(0x1f, 0x38, 0x64)) << across;
  }
}

} // namespace
} // namespace tessaro::test
