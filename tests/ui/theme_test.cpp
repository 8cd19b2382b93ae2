/*
 * Checks the palette and the rules for starting and switching the theme, through one shared
 * theme() object and a settings file. start() takes the stored choice if there is one and the
 * system's setting otherwise; toggle() switches the mode and stores it. theme() keeps its state
 * from test to test, so a test that depends on the mode calls start() first.
 */
#include "ui/theme.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class ThemeTest : public ::testing::Test {
protected:
  // Declared before store, whose path comes from it, and so destroyed after it.
  QTemporaryDir dir;
  QSettings store{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

TEST(ThemeTokens, HaveTheirLightAndDarkValues) {
  struct Case {
    Token token;
    const char *light;
    const char *dark;
  };
  const Case cases[] = {
      {Token::Canvas, "#e6eaf0", "#161b26"},  {Token::Chrome, "#f8f9fb", "#1d2331"},
      {Token::Chrome2, "#eef1f5", "#252c3c"}, {Token::Brand, "#203a59", "#f8f7f3"},
      {Token::Line, "#d5dbe4", "#313a4d"},    {Token::Ink, "#1a2233", "#e7eaf1"},
      {Token::Muted, "#5e6779", "#a3acbe"},   {Token::Faint, "#8a93a5", "#6f7a90"},
      {Token::Old, "#d7263d", "#ff5468"},     {Token::New, "#0e9f6e", "#2bd49a"},
      {Token::Move, "#c07d10", "#f2a93b"},    {Token::Focus, "#2c5f9e", "#8db4e8"},
      {Token::Paper, "#ffffff", "#f4f5f7"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(tokenColor(c.token, false).name(), QLatin1String(c.light));
    EXPECT_EQ(tokenColor(c.token, true).name(), QLatin1String(c.dark));
  }
}

TEST_F(ThemeTest, FirstStartFollowsTheSystemAndStoresNothing) {
  theme().start(store, true);
  EXPECT_TRUE(theme().isDark());
  EXPECT_EQ(theme().themeColor().name(), QStringLiteral("#1d2331"));
  EXPECT_FALSE(store.contains(THEME_KEY));
  // Nothing was stored, so the new system setting takes effect; light mode shows as an empty mark.
  theme().start(store, false);
  EXPECT_TRUE(theme().mark().isEmpty());
  EXPECT_EQ(theme().themeColor().name(), QStringLiteral("#f8f9fb"));
}

TEST_F(ThemeTest, TogglingStoresTheChoiceWhichWinsOverTheSystem) {
  theme().start(store, true);
  theme().toggle(store);
  EXPECT_EQ(store.value(THEME_KEY).toString(), QStringLiteral("light"));
  // The system still says dark, but the stored "light" wins.
  theme().start(store, true);
  EXPECT_FALSE(theme().isDark());
  theme().toggle(store);
  EXPECT_EQ(store.value(THEME_KEY).toString(), QStringLiteral("dark"));
}

TEST_F(ThemeTest, AnUnknownStoredValueIsKeptAsMarkWithLightValuesAndTogglesToDark) {
  store.setValue(THEME_KEY, QStringLiteral("sepia"));
  theme().start(store, true);
  EXPECT_EQ(theme().mark(), QStringLiteral("sepia"));
  EXPECT_EQ(theme().color(Token::Canvas).name(), QStringLiteral("#e6eaf0"));
  theme().toggle(store);
  EXPECT_TRUE(theme().isDark());
}

TEST_F(ThemeTest, SwitchingTellsWidgetsToRepaint) {
  int changes = 0;
  // The lambda writes to a local of this test, so it must be disconnected before the test returns:
  // theme() lives on and could call it later.
  const auto connection = QObject::connect(&theme(), &Theme::changed, [&] { ++changes; });
  theme().toggle(store);
  theme().toggle(store);
  QObject::disconnect(connection);
  EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace tessaro
