#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessaro {
namespace {

QStringList pieces(const QString &text) {
  const TokenList t = tokenize(text);
  QStringList out;
  for (int i = 0; i < t.n; ++i) {
    out << text.mid(t.s[static_cast<size_t>(i)], t.e[static_cast<size_t>(i)] - t.s[static_cast<size_t>(i)]);
  }
  return out;
}

QStringList keys(const QString &text) {
  const TokenList t = tokenize(text);
  QStringList out;
  for (int i = 0; i < t.n; ++i) {
    out << t.k(i).toString();
  }
  return out;
}

struct SplitCase {
  const char16_t *text;
  std::vector<const char16_t *> tokens;
};

QStringList strings(const std::vector<const char16_t *> &list) {
  QStringList out;
  for (const char16_t *s : list) {
    out << QString::fromUtf16(s);
  }
  return out;
}

TEST(Tokenizer, SplitsWordsAndSingleSymbols) {
  const SplitCase cases[] = {
      {u"L’art. 5, comma 2", {u"L", u"’", u"art", u".", u"5", u",", u"comma", u"2"}},
      {u"abc123", {u"abc123"}},
      {u"3,5", {u"3", u",", u"5"}},
      {u"...", {u".", u".", u"."}},
      {u"…", {u"…"}},
      {u"", {}},
      {u" \t\n\u00a0\u2003\u3000\ufeff ", {}},
      // an emoji is one token of two code units; it splits the word around it
      {u"a😀b", {u"a", u"😀", u"b"}},
      // soft hyphen and zero-width space split words; a combining accent stands alone
      {u"ab\u00adcd e\u200bf", {u"ab", u"\u00ad", u"cd", u"e", u"\u200b", u"f"}},
      {u"perche\u0301", {u"perche", u"\u0301"}},
      {u"perché", {u"perché"}},
      // full-width letters and other scripts are letters
      {u"ＡＢＣ 東京 ٣٤", {u"ＡＢＣ", u"東京", u"٣٤"}},
      {u"x\u202fy", {u"x", u"y"}},
  };
  for (const SplitCase &c : cases) {
    EXPECT_EQ(pieces(QString::fromUtf16(c.text)), strings(c.tokens)) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(Tokenizer, OffsetsCountUtf16Units) {
  const QString text = QStringLiteral("😀 ab");
  const TokenList t = tokenize(text);
  ASSERT_EQ(t.n, 2);
  EXPECT_EQ(t.s[0], 0);
  EXPECT_EQ(t.e[0], 2);
  EXPECT_EQ(t.s[1], 3);
  EXPECT_EQ(t.e[1], 5);
}

TEST(Tokenizer, LoneSurrogateIsOneTokenAndNeverCrashes) {
  QString text = QStringLiteral("a");
  text += QChar(0xD800);
  text += QStringLiteral("b");
  text += QChar(0xDC00);
  EXPECT_EQ(tokenize(text).n, 4);
}

struct KeyCase {
  const char16_t *token;
  const char16_t *key;
};

TEST(Tokenizer, KeysFoldTypography) {
  const KeyCase cases[] = {
      {u"’", u"'"},  {u"‘", u"'"},  {u"`", u"'"},  {u"´", u"'"},  {u"“", u"\""}, {u"”", u"\""},
      {u"«", u"\""}, {u"»", u"\""}, {u"„", u"\""}, {u"–", u"-"},  {u"—", u"-"},  {u"ﬁne", u"fine"},
      {u"ＡＢ", u"AB"}, {u"x²", u"x2"}, {u"…", u"..."}, {u"Città", u"Città"}, {u"ABC", u"ABC"},
  };
  for (const KeyCase &c : cases) {
    EXPECT_EQ(normTok(QString::fromUtf16(c.token)), QString::fromUtf16(c.key))
        << QString::fromUtf16(c.token).toStdString();
  }
}

TEST(Tokenizer, EquivalentTypingGivesEqualKeys) {
  EXPECT_EQ(keys(QStringLiteral("L’art")), keys(QStringLiteral("L'art")));
  EXPECT_EQ(keys(QStringLiteral("«testo»")), keys(QStringLiteral("\"testo\"")));
  EXPECT_EQ(keys(QStringLiteral("a – b")), keys(QStringLiteral("a - b")));
  EXPECT_EQ(keys(QStringLiteral("perche´")), keys(QStringLiteral("perche'")));
  EXPECT_NE(keys(QStringLiteral("...")), keys(QStringLiteral("…")));
  EXPECT_NE(keys(QStringLiteral("perche\u0301")), keys(QStringLiteral("perché")));
}

} // namespace
} // namespace tessaro
