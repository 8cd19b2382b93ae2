// Tables read as Word draws them: borders weighed between the cell, its style's regions and the
// table; shading and text colours from the style; widths, heights and margins.
#include "word_model/model_fixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

QString side(const char *name, const char *val, int sz, const char *color) {
  return QStringLiteral(R"(<w:%1 w:val="%2" w:sz="%3" w:color="%4"/>)")
      .arg(QLatin1String(name), QLatin1String(val))
      .arg(sz)
      .arg(QLatin1String(color));
}

// Covers the inner lines as well as the outline, so in a table style each cell edge gets a line
// unless something closer to the cell replaces it.
QString allSides(const char *val, int sz, const char *color) {
  QString out;
  for (const char *s : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    out += side(s, val, sz, color);
  }
  return out;
}

QString cell(const QString &text, const QString &tcPr = {}) {
  return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr>%2</w:tc>").arg(tcPr, para(run(text)));
}

// A style like Word's grid tables: light lines, a navy header row with white bold text and
// its own lines, shaded odd bands.
const QString GRID_STYLE = QStringLiteral(
    R"(<w:style w:type="table" w:styleId="Base"><w:tblPr><w:tblBorders>%1</w:tblBorders>)"
    R"(<w:tblCellMar><w:left w:w="100" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Grid"><w:basedOn w:val="Base"/>)"
    R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)"
    R"(<w:tblStylePr w:type="firstRow"><w:rPr><w:b/><w:color w:val="FFFFFF"/></w:rPr>)"
    R"(<w:tcPr><w:tcBorders>%2<w:insideV w:val="nil"/></w:tcBorders>)"
    R"(<w:shd w:val="clear" w:fill="1F3864"/></w:tcPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:fill="D9E2F3"/>)"
    R"(</w:tcPr></w:tblStylePr></w:style>)")
                                 .arg(allSides("single", 4, "8EAADB"),
                                      side("bottom", "single", 12, "1F3864"));

// The table must be the first block: front needs a body that is not empty, and get throws if that
// block is a paragraph. The reference stays valid only while the model does.
const TableBlock &firstTable(const BuiltModel &m) {
  return std::get<TableBlock>(m.word().blocks.front());
}

TEST(WordTableModel, BordersAreWeighedBetweenCellStyleAndTable) {
  // Switches on the header row and, because noHBand is 0, the horizontal bands; the last row and
  // the vertical bands stay off.
  const QString look =
      QStringLiteral(R"(<w:tblLook w:firstRow="1" w:lastRow="0" w:noHBand="0" w:noVBand="1"/>)");
  // Only cell b carries its own borders: a double line on the left, which its neighbour a must
  // show as well, and no line on top, which must not erase the heavier header line it shares.
  const QString own = QStringLiteral("<w:tcBorders>%1</w:tcBorders>")
                          .arg(side("left", "double", 4, "00AA00") + side("top", "nil", 0, "auto"));
  const QString rows =
      QStringLiteral("<w:tr>%1%2</w:tr><w:tr>%3%4</w:tr><w:tr>%5%6</w:tr>")
          .arg(cell("H1"), cell("H2"), cell("a"), cell("b", own), cell("c"), cell("d"));
  // The fields are filled by position, body first and then styles, so this line depends on their
  // order in DocxParts.
  const auto m = buildModel(DocxParts{
      QStringLiteral(R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/>%1</w:tblPr>%2</w:tbl>)")
          .arg(look, rows),
      GRID_STYLE, {}, {}, {}, {}});
  const TableBlock &t = firstTable(m);
  ASSERT_EQ(t.rows.size(), 3u);
  // Holds the border by reference, so the model has to outlive the list of cases. The width is in
  // points.
  struct Case {
    const char *what;
    const Border &border;
    BorderStyle style;
    double width;
    std::optional<QString> color;
  };
  const auto light = QStringLiteral("#8EAADB"), navy = QStringLiteral("#1F3864");
  // An edge between two cells is checked from both sides, since both must give the same result.
  // The header's bottom of 12 eighths, 1.5 points, beats the table's 0.5. The double line of 4
  // eighths also comes to 1.5, as two lines of 0.5 and a gap of the same width.
  const Case cases[] = {
      {"the header's outline from its format", t.rows[0][0].borders.top, BorderStyle::Single, 0.5,
       light},
      {"no line between header cells (insideV nil)", t.rows[0][0].borders.right,
       BorderStyle::None, 0, std::nullopt},
      {"the header's heavier bottom", t.rows[0][1].borders.bottom, BorderStyle::Single, 1.5, navy},
      {"the same line seen from below", t.rows[1][1].borders.top, BorderStyle::Single, 1.5, navy},
      {"the cell's own left over the table's", t.rows[1][1].borders.left, BorderStyle::Double,
       1.5, QStringLiteral("#00AA00")},
      {"and so its neighbour's right", t.rows[1][0].borders.right, BorderStyle::Double, 1.5,
       QStringLiteral("#00AA00")},
      {"the table's line inside the body", t.rows[1][0].borders.bottom, BorderStyle::Single, 0.5,
       light},
      {"the table's outline below", t.rows[2][1].borders.bottom, BorderStyle::Single, 0.5, light},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.border.style, c.style) << c.what;
    EXPECT_DOUBLE_EQ(c.border.width, c.width) << c.what;
    EXPECT_EQ(c.border.color, c.color) << c.what;
  }

  // Shading and text: the header navy with white bold text, odd body rows banded.
  EXPECT_EQ(t.rows[0][0].shd, navy);
  // Bands are counted after the header row, so the first body row is odd and shaded and the next
  // is the second band, for which the style has no format.
  EXPECT_EQ(t.rows[1][0].shd, QStringLiteral("#D9E2F3"));
  EXPECT_FALSE(t.rows[2][0].shd) << "the second band is plain";
  // Paragraphs inside cells are listed in reading order, so 0 and 1 are the header cells H1 and H2
  // and 2 is the first body cell.
  const auto header = paragraphs(m.word().blocks);
  ASSERT_GE(header.size(), 3u);
  EXPECT_EQ(header[0]->base.color, QStringLiteral("#FFFFFF"));
  EXPECT_EQ(header[0]->base.b, true);
  EXPECT_FALSE(header[2]->base.color) << "body text keeps the page's colour";
  EXPECT_EQ(header[2]->p.after, 0) << "the style's paragraph spacing";
  EXPECT_EQ(t.rows[1][0].mar.left, 100) << "the base style's cell margin";
  EXPECT_EQ(t.rows[1][0].mar.right, 108) << "Word's default for the side no one sets";
}

TEST(WordTableModel, ATableWithoutBordersDrawsNone) {
  const auto m = buildModel(QStringLiteral("<w:tbl><w:tr>%1%2</w:tr></w:tbl>")
                                .arg(cell("a"), cell("b")));
  for (const TableCell &c : firstTable(m).rows[0]) {
    // Every edge is checked, including the one between the two cells.
    for (const Border *b : {&c.borders.top, &c.borders.left, &c.borders.bottom, &c.borders.right}) {
      EXPECT_FALSE(b->drawn());
    }
  }
}

TEST(WordTableModel, WidthsHeightsMarginsAndPlacement) {
  // The table width is a percentage in fiftieths, so 2500 of 5000 is one half. The cell margins
  // name only top and start, which leaves the other sides to the cell or the default.
  const QString tblPr = QStringLiteral(
      R"(<w:tblW w:w="2500" w:type="pct"/><w:tblLayout w:type="fixed"/>)"
      R"(<w:tblInd w:w="-108" w:type="dxa"/><w:jc w:val="center"/>)"
      R"(<w:tblCellMar><w:top w:w="40" w:type="dxa"/><w:start w:w="50" w:type="dxa"/>)"
      R"(</w:tblCellMar>)");
  // The rows differ in their height rule: the first is exact, the second names none. The three
  // cells have a width in twips, in percent and automatic.
  const QString rows = QStringLiteral(
      R"(<w:tr><w:trPr><w:gridBefore w:val="1"/><w:trHeight w:val="600" w:hRule="exact"/>)"
      R"(</w:trPr>%1%2</w:tr><w:tr><w:trPr><w:trHeight w:val="300"/></w:trPr>%3</w:tr>)")
                           .arg(cell("a", R"(<w:tcW w:w="1440" w:type="dxa"/>)"
                                          R"(<w:tcMar><w:end w:w="0" w:type="dxa"/></w:tcMar>)"
                                          R"(<w:vAlign w:val="center"/>)"),
                                cell("b", R"(<w:tcW w:w="50%" w:type="pct"/>)"),
                                cell("c", R"(<w:tcW w:w="0" w:type="auto"/>)"));
  const auto m = buildModel(
      QStringLiteral("<w:tbl><w:tblPr>%1</w:tblPr>%2</w:tbl>").arg(tblPr, rows));
  const TableBlock &t = firstTable(m);
  EXPECT_EQ(t.w.unit, WidthUnit::Pct);
  EXPECT_DOUBLE_EQ(t.w.v, 0.5);
  EXPECT_TRUE(t.fixed);
  // Unlike the negative top page margin, a negative indent keeps its sign and moves the table out
  // to the left.
  EXPECT_EQ(t.ind, -108);
  EXPECT_EQ(t.jc, TableJc::Center);
  ASSERT_EQ(t.rowProps.size(), 2u);
  EXPECT_EQ(t.rowProps[0].gridBefore, 1);
  EXPECT_EQ(t.rowProps[0].height, 600);
  EXPECT_TRUE(t.rowProps[0].exact);
  EXPECT_EQ(t.rowProps[1].height, 300);
  EXPECT_FALSE(t.rowProps[1].exact) << "at least, when no rule is given";
  const TableCell &a = t.rows[0][0];
  EXPECT_EQ(a.w.unit, WidthUnit::Twips);
  EXPECT_DOUBLE_EQ(a.w.v, 1440);
  EXPECT_EQ(a.mar.top, 40);
  // Margins are settled side by side: a sets only its end, so top 40 and left 50 still come from
  // the table.
  EXPECT_EQ(a.mar.left, 50);
  // A margin of zero is a value and not a missing one; otherwise the default of 108 would show
  // here.
  EXPECT_EQ(a.mar.right, 0) << "the cell's own over the table's";
  EXPECT_EQ(a.valign, CellAlign::Center);
  // Both ways of writing a percentage end as the same fraction: 50% here and 2500 fiftieths on the
  // table are each 0.5.
  EXPECT_DOUBLE_EQ(t.rows[0][1].w.v, 0.5) << "a percentage written with its sign";
  EXPECT_EQ(t.rows[1][0].w.unit, WidthUnit::Auto);
}

} // namespace
} // namespace tessaro::test
