/*
 * Checks how text is cut into tokens, which key each token gets and how the distinct keys are
 * numbered. The result is a set of parallel arrays, with a start, an end and a key number for each
 * token, and small helpers turn these into string lists so that a failure prints readable text.
 * The first tests compare with lists written out by hand. The last two build long pseudo-random
 * texts and compare two ways of tokenizing the same text, line by line against whole, and in
 * several chunks against one.
 */
#include "core/tokenizer.h"

#include "core/tokenizer_p.h"

#include "marked_text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

namespace tessaro {
namespace {

// Cuts the tokens out of the text by their offsets. An end lies one past the last unit, so end
// minus start is the length: "3,5" has the tokens 0 to 1, 1 to 2 and 2 to 3.
QStringList pieces(const QString &text) {
  const TokenList t = tokenize(text);
  QStringList out;
  for (int i = 0; i < t.n; ++i) {
    out << text.mid(t.s[static_cast<size_t>(i)], t.e[static_cast<size_t>(i)] - t.s[static_cast<size_t>(i)]);
  }
  return out;
}

// The key of each token in text order, repeats included, so two texts give equal lists only if
// they also have the same number of tokens.
QStringList keys(const QString &text) {
  const TokenList t = tokenize(text);
  QStringList out;
  for (int i = 0; i < t.n; ++i) {
    out << t.k(i).toString();
  }
  return out;
}

// A text and the tokens expected from it, in order. Characters that take no token are simply
// missing from the list.
struct SplitCase {
  const char16_t *text;
  std::vector<const char16_t *> tokens;
};

// Without a length, fromUtf16 reads up to the terminating zero, so an expected token cannot hold
// U+0000.
QStringList strings(const std::vector<const char16_t *> &list) {
  QStringList out;
  for (const char16_t *s : list) {
    out << QString::fromUtf16(s);
  }
  return out;
}

// Whole lists are compared, so a token too many, one too few or a wrong order fails as well as a
// wrong cut. Empty and blank texts must give an empty list, not one empty token.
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
      // soft hyphen and zero-width space split words
      {u"ab\u00adcd e\u200bf", {u"ab", u"\u00ad", u"cd", u"e", u"\u200b", u"f"}},
      {u"perché", {u"perché"}},
      // a mark stays with what it marks, a joiner with both its neighbours
      {u"perche\u0301 x", {u"perche\u0301", u"x"}},
      {u"मजात से", {u"मजात", u"से"}},
      {u"क्\u200dष", {u"क्\u200dष"}},
      {u"می\u200cخواهم", {u"می\u200cخواهم"}},
      {u"👩\u200d💻 ❤\ufe0f!", {u"👩\u200d💻", u"❤\ufe0f", u"!"}},
      {u"a\u200d. \u200db \u0300", {u"a\u200d.", u"\u200db", u"\u0300"}},
      {u"'\u0301x", {u"'\u0301", u"x"}},
      // full-width letters and other scripts are letters
      {u"ＡＢＣ 東京 ٣٤", {u"ＡＢＣ", u"東京", u"٣٤"}},
      {u"x\u202fy", {u"x", u"y"}},
  };
  for (const SplitCase &c : cases) {
    EXPECT_EQ(pieces(QString::fromUtf16(c.text)), strings(c.tokens)) << QString::fromUtf16(c.text).toStdString();
  }
}

// The emoji is a surrogate pair and fills units 0 and 1, the space is unit 2, so "ab" runs from 3
// to 5. Counting characters instead would put it at 2 to 4.
TEST(Tokenizer, OffsetsCountUtf16Units) {
  const QString text = QStringLiteral("😀 ab");
  const TokenList t = tokenize(text);
  ASSERT_EQ(t.n, 2);
  EXPECT_EQ(t.s[0], 0);
  EXPECT_EQ(t.e[0], 2);
  EXPECT_EQ(t.s[1], 3);
  EXPECT_EQ(t.e[1], 5);
}

// The high surrogate is followed by a letter and the low one ends the text, so neither has a
// partner. The tokens are a, the first surrogate, b and the second. They are appended as QChar
// because a string literal cannot name a lone surrogate.
TEST(Tokenizer, LoneSurrogateIsOneTokenAndNeverCrashes) {
  QString text = QStringLiteral("a");
  text += QChar(0xD800);
  text += QStringLiteral("b");
  text += QChar(0xDC00);
  EXPECT_EQ(tokenize(text).n, 4);
}

// One whole token and the key it must fold to.
struct KeyCase {
  const char16_t *token;
  const char16_t *key;
};

// Calls normTok directly, without cutting the text first. A key may be longer than its token, as
// "…" gives three dots and the ligature in "ﬁne" two letters. Case and accents must survive, since
// "ABC" and "Città" are their own keys.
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
  // Three dots are three tokens with the key ".", the ellipsis is one token with the key "...".
  // The lists differ in length although the characters fold to the same text.
  EXPECT_NE(keys(QStringLiteral("...")), keys(QStringLiteral("…")));
  // a decomposed accent is the same letter as the precomposed one
  EXPECT_EQ(keys(QStringLiteral("perche\u0301")), keys(QStringLiteral("perché")));
}

// In the written form braces mark a page number and square brackets a list label. The labels
// expected are token indexes, not text offsets.
struct RoleCase {
  const char *written;
  std::vector<const char16_t *> tokens;
  std::vector<int32_t> labels;
};

// In "[1.] Primo [2.] Secondo" the tokens are 1, ., Primo, 2, . and Secondo, so the labels cover
// the indexes 0, 1, 3 and 4. Label tokens stay in the token list, while page numbers drop out of
// it and so shift the indexes after them.
TEST(Tokenizer, PageNumbersGiveNoTokenAndLabelsAreListed) {
  const RoleCase cases[] = {
      {"Pagina {3} di {12}", {u"Pagina", u"di"}, {}},
      {"{1 di 1}", {}, {}},
      // a range cuts the word it lies in
      {"p{3}x", {u"p", u"x"}, {}},
      {"[1.] Primo [2.] Secondo", {u"1", u".", u"Primo", u"2", u".", u"Secondo"}, {0, 1, 3, 4}},
      {"[a)]testo", {u"a", u")", u"testo"}, {0, 1}},
      {"[ ] vuoto", {u"vuoto"}, {}},
      {"Art. 3", {u"Art", u".", u"3"}, {}},
  };
  for (const RoleCase &c : cases) {
    const DocumentModel m = marked(QString::fromUtf8(c.written));
    // The offsets refer to the model's text, from which the marks are gone, so the tokens below
    // are cut from that text and not from the written form.
    const TokenList t = tokenize(m.text, m.roles);
    QStringList got;
    for (int i = 0; i < t.n; ++i) {
      got << m.text.mid(t.s[static_cast<size_t>(i)], t.e[static_cast<size_t>(i)] - t.s[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(got, strings(c.tokens)) << c.written;
    EXPECT_EQ(t.labels, c.labels) << c.written;
  }
}

// The words lie at 0 to 3, 4 to 7 and 8 to 11. The first range removes "due". The second ends at
// 2, before the 7 already reached, and must not take away "uno". The third is empty, and the
// fourth is cut at 11 and labels "tre", which is token 1 because "due" has no token.
TEST(Tokenizer, RangesOutOfOrderOrOutOfBoundsAreCutNotTrusted) {
  const QString text = QStringLiteral("uno due tre");
  const std::vector<RoleRange> roles = {{4, 7, TextRole::PageNumber},  // "due"
                                        {-5, 2, TextRole::PageNumber}, // before the last end
                                        {9, 5, TextRole::Label},       // ends before it starts
                                        {8, 900, TextRole::Label}};    // past the text
  const TokenList t = tokenize(text, roles);
  ASSERT_EQ(t.n, 2);
  EXPECT_EQ(t.k(0), u"uno");
  EXPECT_EQ(t.k(1), u"tre");
  EXPECT_EQ(t.labels, (std::vector<int32_t>{1}));
}

// The character is set between two letters, and the token count tells its class. A letter or digit
// joins them into 1 token, a space parts them into 2, and another character is a token of its own,
// which makes 3. So é gives 1, U+00A0 gives 2 and a comma gives 3.
TEST(Tokenizer, EveryLatin1CharacterIsClassedAsItsCategorySays) {
  // the tokenizer reads Latin-1 from its own table; the general rule is Unicode's categories
  for (char16_t c = 1; c < 0x100; ++c) {
    const QChar ch(c);
    const bool word = ch.isLetterOrNumber();
    const bool space = isTokenSpace(c);
    const QString text = QStringLiteral("a") + ch + QStringLiteral("b");
    const int expected = word ? 1 : space ? 2 : 3;
    EXPECT_EQ(tokenize(text).n, expected) << "U+" << std::hex << int(c);
  }
}

TEST(Tokenizer, KeysOfPlainLatinSpellingsAreTheSpellingsThemselves) {
  // the shortcut that skips normalisation must agree with normalising, one character at a time
  for (char32_t c = 1; c < 0x30000; ++c) {
    // Surrogates are halves of a pair and not characters, so they have no spelling to normalise.
    if (QChar::isSurrogate(c)) {
      continue;
    }
    const QString token = QString::fromUcs4(&c, 1);
    const QString key = normTok(token);
    // Folding twice must change nothing more. A key that folded further would differ from the key
    // of a text typed that way.
    EXPECT_EQ(normTok(key), key) << "U+" << std::hex << int(c) << ": a key is its own key";
    if (c >= 0xC0 && c <= 0xFF) {
      EXPECT_EQ(key, token.normalized(QString::NormalizationForm_KC)) << "U+" << std::hex << int(c);
    }
  }
}

// Joins the results of the single lines by hand and expects the whole text to give the same. The
// fixed seed repeats the text from run to run, and the appended numbers make many different keys.
TEST(Tokenizer, ALongTextGivesWhatItsLinesGiveOneByOne) {
  // tokens depend on nothing beyond their own line, and keys are numbered across lines
  const QStringList words = {u"città"_qs, u"l’art"_qs, u"ﬁne"_qs, u"fine"_qs, u"«x»"_qs,
                             u"😀"_qs,   u"e\u0301"_qs, u"3,5"_qs,  u"ＡＢ"_qs, u"AB"_qs};
  QString text;
  std::mt19937 rng(5);
  for (int line = 0; line < 3000; ++line) {
    for (int w = 0; w < 8; ++w) {
      text += words[static_cast<qsizetype>(rng() % words.size())] + QString::number(rng() % 3000);
      text += w == 7 ? u'\n' : u' ';
    }
  }
  const TokenList whole = tokenize(text);
  std::vector<int32_t> s, e;
  QStringList keysInOrder;
  // Where the current line starts in the whole text. Offsets from a single line are relative to
  // it, so this is added to them, and each step adds 1 for the line feed that split() drops.
  qsizetype at = 0;
  for (const QString &line : text.split(u'\n')) {
    const TokenList one = tokenize(line);
    for (int i = 0; i < one.n; ++i) {
      s.push_back(static_cast<int32_t>(at + one.s[static_cast<size_t>(i)]));
      e.push_back(static_cast<int32_t>(at + one.e[static_cast<size_t>(i)]));
      keysInOrder << one.k(i).toString();
    }
    at += line.size() + 1;
  }
  ASSERT_EQ(whole.s, s);
  ASSERT_EQ(whole.e, e);
  QStringList wholeKeys;
  // Key numbers must be given out as keys first appear: for the keys a b a c they are 0 1 0 2. A
  // number not seen before must therefore equal the count of those already seen.
  std::vector<bool> seen(static_cast<size_t>(whole.keyCount()));
  int32_t next = 0;
  for (int i = 0; i < whole.n; ++i) {
    wholeKeys << whole.k(i).toString();
    const auto kid = static_cast<size_t>(whole.kid[static_cast<size_t>(i)]);
    if (!seen[kid]) {
      EXPECT_EQ(whole.kid[static_cast<size_t>(i)], next++) << "keys in order of first appearance";
      seen[kid] = true;
    }
  }
  EXPECT_EQ(wholeKeys, keysInOrder);
  // Equal counts mean that each key number belongs to some token, with no gap and no key left
  // over.
  EXPECT_EQ(next, whole.keyCount());
}

TEST(Tokenizer, ChunksTokenizedAtTheSameTimeGiveWhatOnePassGives) {
  // Repeated words take the path where chunks number their own keys and join them; distinct
  // words the one where the numbering is one pass. Folded spellings first met in a later
  // chunk, page numbers and labels cut across chunk edges.
  const QStringList words = {u"città"_qs, u"l’art"_qs, u"l'art"_qs,    u"ﬁne"_qs,
                             u"fine"_qs,  u"«x»"_qs,   u"😀"_qs,       u"e\u0301"_qs,
                             u"ＡＢ"_qs,  u"AB"_qs,    u"`"_qs};
  for (const bool distinct : {false, true}) {
    QString text;
    std::mt19937 rng(11);
    for (int w = 0; w < 40000; ++w) {
      text += distinct ? u"w"_qs + QString::number(w)
                       : words[static_cast<qsizetype>(rng() % words.size())];
      text += rng() % 9 == 0 ? u"\u00a0"_qs : rng() % 7 == 0 ? u"\n"_qs : u" "_qs;
    }
    std::vector<RoleRange> roles;
    // The step is odd, so the starts 1000, 8919, 16838 alternate between even and odd, and page
    // numbers alternate with labels. Each range is 13 units long, so they come in order and do not
    // overlap.
    for (int at = 1000; at + 40 < text.size(); at += 7919) {
      roles.push_back({at, at + 13, at % 2 ? TextRole::Label : TextRole::PageNumber});
    }
    // One chunk is the reference. Key numbers and hashes must match it too, so chunks that number
    // keys on their own have to end up with the numbering of a single pass.
    const TokenList one = detail::tokenizeInChunks(text, roles, 1);
    for (const int chunks : {2, 3, 7}) {
      const TokenList many = detail::tokenizeInChunks(text, roles, chunks);
      ASSERT_EQ(many.n, one.n) << chunks;
      EXPECT_EQ(many.s, one.s) << chunks;
      EXPECT_EQ(many.e, one.e) << chunks;
      EXPECT_EQ(many.kid, one.kid) << chunks;
      EXPECT_EQ(many.labels, one.labels) << chunks;
      EXPECT_EQ(many.keyHash, one.keyHash) << chunks;
      // Stops here on a mismatch, since the loop below asks both results for the same key numbers.
      ASSERT_EQ(many.keyCount(), one.keyCount()) << chunks;
      for (int c = 0; c < one.keyCount(); ++c) {
        ASSERT_EQ(many.key(c), one.key(c)) << chunks;
      }
    }
    // Without a label in the text, the comparison of labels above would hold for two empty lists
    // and show nothing.
    EXPECT_FALSE(one.labels.empty());
  }
}

} // namespace
} // namespace tessaro
