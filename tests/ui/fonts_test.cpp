/*
 * Checks that the two built-in families are registered and that uiFont and displayFont resolve to
 * the expected family and style. A QFont only holds what was asked for, while QFontInfo reports
 * the face that was matched, so the checks go through the latter.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The faces are built in: they must be what the interface really draws with, not a fallback.
TEST(Fonts, TheBuiltInFacesAreLoadedAndChosen) {
  const QStringList families = QFontDatabase::families();
  EXPECT_TRUE(families.contains(UI_FAMILY));
  EXPECT_TRUE(families.contains(DISPLAY_FAMILY));
  struct Case {
    QFont font;
    QString family;
    QString style;
  };
  const Case cases[] = {
      {uiFont(), UI_FAMILY, QStringLiteral("Regular")},
      {uiFont(14, 600), UI_FAMILY, QStringLiteral("SemiBold")},
      {uiFont(9, 700), UI_FAMILY, QStringLiteral("Bold")},
      {displayFont(34), DISPLAY_FAMILY, QStringLiteral("Regular")},
      {displayFont(21, true), DISPLAY_FAMILY, QStringLiteral("Italic")},
  };
  for (const Case &c : cases) {
    const QFontInfo info(c.font);
    EXPECT_EQ(info.family(), c.family);
    EXPECT_EQ(info.styleName(), c.style) << qPrintable(c.family);
  }
  // Called without arguments, uiFont gives 14 pixels.
  EXPECT_EQ(QFontInfo(uiFont()).pixelSize(), 14);
}

} // namespace
} // namespace tessaro
