/*
 * Feeds argument lists to parseArguments and checks the flags, values and files it returns, or the
 * exact text of the UserError it throws. The option table and help ending below are shared by both
 * tests. Allowed values are tested apart, through choice on an already parsed result.
 */
#include "core/command_line.h"
#include "core/records.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The first list holds options that refuse a value, the second those that need one.
const OptionSpec SPEC{{QStringLiteral("--json"), QStringLiteral("-h")},
                      {QStringLiteral("--mode"), QStringLiteral("--out")}};
// Starts with a space because it is joined straight onto the message.
const QString SEE = QStringLiteral(" Vedi prova --help.");

TEST(CommandLine, ReadsFlagsValuesAndFiles) {
  const Arguments a = parseArguments(
      {"a.docx", "--mode", "x", "-", "--json", "--mode=reject", "-h", "--", "--out", "-z"}, SPEC,
      SEE);
  EXPECT_TRUE(a.has(QStringLiteral("--json")));
  EXPECT_TRUE(a.has(QStringLiteral("-h")));
  EXPECT_EQ(a.value(QStringLiteral("--mode")), QStringLiteral("reject")); // the last one wins
  EXPECT_EQ(a.value(QStringLiteral("--out")), std::nullopt);
  // "-" is a file; after "--" everything is.
  EXPECT_EQ(a.files, (QStringList{"a.docx", "-", "--out", "-z"}));
  EXPECT_EQ(a.choice(QStringLiteral("--mode"), {"accept", "reject"}, "accept"), u"reject");
  // The only --out comes after "--", so it is a file and choice falls back to "b".
  EXPECT_EQ(a.choice(QStringLiteral("--out"), {"a", "b"}, "b"), u"b");
}

TEST(CommandLine, EveryMistakeSaysWhatAndEndsWithTheHelp) {
  const struct {
    QStringList args;
    const char *message;
  } cases[] = {
      {{"--jsn"}, "Opzione sconosciuta: --jsn."},
      {{"-j"}, "Opzione sconosciuta: -j."},
      {{"--json=yes"}, "--json non vuole un valore."},
      {{"--mode"}, "--mode vuole un valore."},
      {{"--mode", "--json"}, "--mode vuole un valore."},
  };
  for (const auto &c : cases) {
    try {
      parseArguments(c.args, SPEC, SEE);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << c.message;
    } catch (const UserError &e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message) + SEE);
    }
  }
  // Parsing accepts "blu"; only choice rejects it.
  const Arguments a = parseArguments({"--mode", "blu"}, SPEC, SEE);
  try {
    a.choice(QStringLiteral("--mode"), {"accept", "reject"}, "accept");
    ADD_FAILURE() << "a value not allowed";
  } catch (const UserError &e) {
    EXPECT_EQ(e.message(), u"--mode vuole accept o reject, non «blu». Vedi prova --help.");
  }
}

} // namespace
} // namespace tessaro
