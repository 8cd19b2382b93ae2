#include "word/borders.h"

#include "word/xml_access.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

XmlDoc bordersXml(const QString &sides) {
  return xml(QStringLiteral(R"(<w:tblBorders xmlns:w="%1">%2</w:tblBorders>)")
                 .arg(QString::fromUtf8(W), sides));
}

TEST(Borders, EachSideReadsItsStyleWidthColourAndSpace) {
  struct Case {
    const char *xml;
    BorderStyle style;
    double width;
    std::optional<QString> color;
    double space;
  };
  const Case cases[] = {
      {R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>)", BorderStyle::Single, 0.5,
       std::nullopt, 0},
      {R"(<w:top w:val="thick" w:sz="24" w:color="1f3864"/>)", BorderStyle::Single, 3,
       QStringLiteral("#1F3864"), 0},
      // The lines of a double border and the gap between them are each as wide as w:sz.
      {R"(<w:top w:val="double" w:sz="6" w:color="FF0000" w:space="4"/>)", BorderStyle::Double,
       2.25, QStringLiteral("#FF0000"), 4},
      {R"(<w:top w:val="triple" w:sz="4"/>)", BorderStyle::Triple, 2.5, std::nullopt, 0},
      {R"(<w:top w:val="thinThickSmallGap" w:sz="8"/>)", BorderStyle::Double, 3, std::nullopt, 0},
      {R"(<w:top w:val="dotted" w:sz="4"/>)", BorderStyle::Dotted, 0.5, std::nullopt, 0},
      {R"(<w:top w:val="dashSmallGap" w:sz="4"/>)", BorderStyle::Dashed, 0.5, std::nullopt, 0},
      {R"(<w:top w:val="dotDotDash" w:sz="4"/>)", BorderStyle::DotDotDash, 0.5, std::nullopt, 0},
      // Art and 3-D borders as a single line; widths and distances kept within Word's range.
      {R"(<w:top w:val="apples" w:sz="400" w:space="99"/>)", BorderStyle::Single, 12,
       std::nullopt, 31},
      {R"(<w:top w:val="single" w:color="zzzzzz"/>)", BorderStyle::Single, 0.25, std::nullopt, 0},
      {R"(<w:top w:val="none" w:sz="4"/>)", BorderStyle::None, 0, std::nullopt, 0},
      {R"(<w:top w:val="nil"/>)", BorderStyle::None, 0, std::nullopt, 0},
      {R"(<w:top w:sz="4"/>)", BorderStyle::None, 0, std::nullopt, 0},
  };
  for (const Case &c : cases) {
    const XmlDoc d = bordersXml(QString::fromUtf8(c.xml));
    const std::optional<Border> b = readBorder(kid(d->document_element(), "top"));
    ASSERT_TRUE(b) << c.xml;
    EXPECT_EQ(b->style, c.style) << c.xml;
    EXPECT_DOUBLE_EQ(b->width, c.width) << c.xml;
    EXPECT_EQ(b->color, c.color) << c.xml;
    EXPECT_DOUBLE_EQ(b->space, c.space) << c.xml;
    EXPECT_EQ(b->drawn(), c.style != BorderStyle::None) << c.xml;
  }
  EXPECT_FALSE(readBorder({})) << "an absent side is unset, not none";
}

TEST(Borders, StartAndEndFollowTheDirectionAndSetSidesOverlay) {
  const XmlDoc d = bordersXml(QStringLiteral(
      R"(<w:left w:val="single" w:sz="4"/><w:start w:val="double" w:sz="4"/>)"
      R"(<w:end w:val="dotted" w:sz="4"/><w:insideH w:val="nil"/>)"));
  const BorderSet ltr = readBorders(d->document_element());
  ASSERT_TRUE(ltr.left && ltr.right && ltr.insideH);
  EXPECT_EQ(ltr.left->style, BorderStyle::Double) << "start wins over left";
  EXPECT_EQ(ltr.right->style, BorderStyle::Dotted);
  EXPECT_FALSE(ltr.top || ltr.bottom || ltr.insideV);
  const BorderSet rtl = readBorders(d->document_element(), true);
  ASSERT_TRUE(rtl.left && rtl.right);
  EXPECT_EQ(rtl.left->style, BorderStyle::Dotted);
  EXPECT_EQ(rtl.right->style, BorderStyle::Double);

  BorderSet table;
  table.top = Border{BorderStyle::Single, 1, std::nullopt, 0};
  table.insideH = table.top;
  BorderSet merged = table;
  overlay(merged, ltr);
  EXPECT_EQ(merged.top, table.top) << "unset sides keep what lies under them";
  ASSERT_TRUE(merged.insideH);
  EXPECT_FALSE(merged.insideH->drawn()) << "nil removes the side";
  EXPECT_EQ(merged.left, ltr.left);
  EXPECT_EQ(readBorders({}), BorderSet());
}

} // namespace
} // namespace tessaro
