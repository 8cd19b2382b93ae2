/*
 * Checks how Word's paragraph, run, style and numbering XML is read into property structs, and how
 * those values become spacing, list labels and bullets. Most tests wrap a fragment in a root
 * element with wpart, then pass either its first element to readPPr or readRPr, or the whole
 * document to parseStyles or parseNumbering. Styles take two steps, since resolveStyle works on
 * the sheet that parseStyles returns. The spacing tests need no XML: they fill blocks by hand, and
 * spaceParagraphs rewrites them in place.
 */
#include "word/numbering_defs.h"
#include "word/paragraph_spacing.h"
#include "word/style_sheet.h"
#include "word/word_props.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The three values go into one arg call, which replaces its markers in a single pass. A %1 inside
// inner, such as the one in a numbering level's text, therefore survives; chained arg calls would
// overwrite it.
XmlDoc wpart(const char *root, const QString &inner) {
  return xml(QStringLiteral(R"(<w:%1 xmlns:w="%2">%3</w:%1>)")
                 .arg(QLatin1String(root), QString::fromUtf8(W), inner));
}

// The root element is the document node's first child. The returned node is only a handle into the
// tree, so the document must outlive it.
pugi::xml_node first(const XmlDoc &d) { return d->first_child(); }

TEST(ReadPPr, ReadsIndentsSpacingNumberingAndBreaks) {
  const XmlDoc d = wpart(
      "pPr",
      QStringLiteral(
          R"(<w:jc w:val="both"/><w:ind w:start="720" w:end="360" w:hanging="240" w:firstLine="99"/>)"
          R"(<w:spacing w:before="120" w:after="12pt" w:line="276" w:lineRule="auto"/>)"
          R"(<w:numPr><w:ilvl w:val="2"/><w:numId w:val="7"/></w:numPr><w:pageBreakBefore/>)"));
  const ParaProps p = readPPr(first(d));
  EXPECT_EQ(p.jc, QStringLiteral("both"));
  // w:start and w:end fill the left and right indents; the numbering test further down reaches the
  // same indL through w:left.
  EXPECT_EQ(p.indL, 720);
  EXPECT_EQ(p.indR, 360);
  EXPECT_EQ(p.hang, 240);
  EXPECT_EQ(p.first, 0); // hanging wins over firstLine
  EXPECT_EQ(p.before, 120);
  // 12 points at 20 twips each make 240, while the bare numbers around it are taken as twips
  // already.
  EXPECT_EQ(p.after, 240); // a measure with its unit
  // Under the auto rule the number counts 240ths of a line, so 276 means 1.15 lines.
  EXPECT_EQ(p.line, 276);
  EXPECT_EQ(p.lineRule, QStringLiteral("auto"));
  EXPECT_EQ(p.ilvl, 2);
  // The id stays a string because the numbering definitions are looked up by string keys.
  EXPECT_EQ(p.numId, QStringLiteral("7"));
  EXPECT_EQ(p.pbb, true);
}

// The base stands for values inherited from a style: an attribute that is present replaces its
// field, and the others come through as they were.
TEST(ReadPPr, OverwritesOnlyWhatTheElementSets) {
  ParaProps base;
  base.hang = 300;
  base.jc = QStringLiteral("center");
  base.indL = 10;
  const XmlDoc d = wpart("pPr", QStringLiteral(R"(<w:ind w:firstLine="200"/>)"));
  const ParaProps p = readPPr(first(d), base);
  EXPECT_EQ(p.first, 200);
  // A first-line indent and a hanging indent exclude each other, so setting the first also resets
  // the inherited 300 to 0 instead of leaving both active.
  EXPECT_EQ(p.hang, 0);
  EXPECT_EQ(p.jc, QStringLiteral("center"));
  EXPECT_EQ(p.indL, 10);
  // A null node, as pugixml returns for a missing element, leaves the base unchanged, so callers
  // need not test for the element first.
  EXPECT_EQ(readPPr(pugi::xml_node(), base), base);
}

// The base fills the fields in question beforehand, so that keeping an inherited value, replacing
// it and clearing it give three different results.
TEST(ReadRPr, AppliesEachRuleOverInheritedValues) {
  RunProps base;
  base.color = QStringLiteral("#FF0000");
  base.u = true;
  base.hl = QStringLiteral("yellow");
  base.fontTheme = QStringLiteral("minorHAnsi");
  base.va = QStringLiteral("superscript");
  base.sz = 24;
  const XmlDoc d = wpart(
      "rPr",
      QStringLiteral(
          R"(<w:b/><w:i w:val="0"/><w:caps w:val="false"/><w:color w:val="auto"/><w:u/>)"
          R"(<w:highlight w:val="none"/><w:rFonts w:ascii="" w:hAnsi="Arial" w:asciiTheme="majorHAnsi"/>)"
          R"(<w:vertAlign/><w:sz w:val="big"/>)"));
  const RunProps r = readRPr(first(d), base);
  // A toggle element without a value means on, while "0" and "false" both mean off.
  EXPECT_EQ(r.b, true);
  EXPECT_EQ(r.i, false);
  EXPECT_EQ(r.caps, false);
  EXPECT_FALSE(r.strike);
  EXPECT_EQ(r.color, QStringLiteral("#FF0000")); // auto keeps the inherited colour
  EXPECT_EQ(r.u, false);                         // a w:u without value removes underline
  EXPECT_EQ(r.hl, QStringLiteral("yellow"));     // none keeps the inherited highlight
  // The empty w:ascii does not count as a name, so the reader goes on to w:hAnsi.
  EXPECT_EQ(r.font, QStringLiteral("Arial"));
  EXPECT_EQ(r.fontTheme, QStringLiteral("minorHAnsi")); // an explicit name leaves it untouched
  // A w:vertAlign without a value clears the inherited superscript, unlike the colour and
  // highlight above, which survive values that say nothing.
  EXPECT_FALSE(r.va);
  // A size that is not a number also clears the field, so the inherited 24 does not come back.
  EXPECT_FALSE(r.sz);

  const XmlDoc d2 =
      wpart("rPr",
            QStringLiteral(R"(<w:u w:val="single"/><w:color w:val="00ff00"/><w:sz w:val="28"/>)"
                           R"(<w:rFonts w:asciiTheme="majorHAnsi"/><w:highlight w:val="green"/>)"));
  // Without a base, what the element leaves out stays unset. Here w:rFonts names only a theme
  // font, so the theme is stored and the explicit font remains empty.
  const RunProps r2 = readRPr(first(d2));
  EXPECT_EQ(r2.u, true);
  // The hash sign is added in front and the letters keep their case.
  EXPECT_EQ(r2.color, QStringLiteral("#00ff00"));
  EXPECT_EQ(r2.sz, 28);
  EXPECT_EQ(r2.fontTheme, QStringLiteral("majorHAnsi"));
  EXPECT_FALSE(r2.font);
  EXPECT_EQ(r2.hl, QStringLiteral("green"));
}

// The same w:shd is read three ways, directly and through the run and paragraph readers, so that
// the three cannot drift apart.
TEST(ReadProps, AShadingFillIsASixDigitColourOrNone) {
  struct Case {
    const char *fill;
    std::optional<QString> read;
  };
  // Only exactly six digits count: FFF is too short and FF00FF00 too long, and both give no fill
  // rather than a shortened or padded colour.
  const Case cases[] = {
      {"1F3864", QStringLiteral("#1F3864")}, {"auto", std::nullopt}, {"", std::nullopt},
      {"FFF", std::nullopt},                 {"FF00FF00", std::nullopt},
  };
  for (const Case &c : cases) {
    const XmlDoc d = wpart("rPr", QStringLiteral(R"(<w:shd w:val="clear" w:fill="%1"/>)")
                                      .arg(QLatin1String(c.fill)));
    EXPECT_EQ(shadingFill(first(d).first_child()), c.read) << c.fill;
    EXPECT_EQ(readRPr(first(d)).shd, c.read) << "the run's, " << c.fill;
    // The root is still a w:rPr here, which works because readPPr goes by the children and not by
    // the root's name.
    EXPECT_EQ(readPPr(first(d)).shd, c.read) << "the paragraph's, " << c.fill;
  }
}

TEST(ReadProps, SpacingRulesDirectionAndCharacterGeometry) {
  const XmlDoc p = wpart(
      "pPr", QStringLiteral(R"(<w:pStyle w:val="List"/><w:contextualSpacing/><w:bidi/>)"
                            R"(<w:spacing w:before="100" w:beforeAutospacing="1")"
                            R"( w:afterAutospacing="0"/>)"));
  const ParaProps pp = readPPr(first(p));
  EXPECT_EQ(pp.style, QStringLiteral("List"));
  EXPECT_EQ(pp.contextualSpacing, true);
  EXPECT_EQ(pp.bidi, true);
  // The automatic flags are read next to w:before="100" and do not replace it yet; spaceParagraphs
  // settles which of them counts.
  EXPECT_EQ(pp.beforeAuto, true);
  EXPECT_EQ(pp.afterAuto, false);
  const XmlDoc r = wpart("rPr", QStringLiteral(R"(<w:position w:val="-6"/><w:spacing w:val="1pt"/>)"
                                               R"(<w:w w:val="5000"/><w:rtl/><w:szCs w:val="28"/>)"
                                               R"(<w:rFonts w:ascii="Calibri" w:cs="Arial"/>)"));
  const RunProps rp = readRPr(first(r));
  EXPECT_EQ(rp.rtl, true);
  // Complex-script size and font have fields of their own, so Arial here does not displace Calibri
  // in the ordinary font.
  EXPECT_EQ(rp.szCs, 28);
  EXPECT_EQ(rp.csFont, QStringLiteral("Arial"));
  EXPECT_EQ(rp.font, QStringLiteral("Calibri"));
  EXPECT_EQ(rp.position, -6);
  // One point is 20 twips.
  EXPECT_EQ(rp.spacing, 20);
  // The 5000 percent in the file is cut to 600, so a wild value cannot stretch the text without
  // bound.
  EXPECT_EQ(rp.scale, 600) << "scaling is capped";
}

// Each paragraph starts with 100 before and 200 after. Between neighbours the second keeps only
// what its space before exceeds the first's space after, which makes the gap the larger of the
// two: 100 against 200 leaves 0.
TEST(ParagraphSpacing, ContextualAndAutomaticSpacingBetweenNeighbours) {
  struct Para {
    const char *style;
    bool contextual, autoSpacing;
    bool pageBreakBefore = false;
  };
  struct Case {
    const char *what;
    std::vector<Para> flow;
    std::vector<std::pair<int, int>> spaces; // before and after of each, in twips
  };
  // Contextual spacing drops a side only towards a neighbour of the same style, so the outer 100
  // and 200 of the list remain. In the one-sided case the first paragraph gives up its 200, and
  // the second then keeps its full 100 because nothing is left to absorb it. Automatic spacing
  // counts as 280, or 14 points, and replaces the 100 and 200 that were set.
  const Case cases[] = {
      {"list items of one style", {{"L", true, false}, {"L", true, false}, {"L", true, false}},
       {{100, 0}, {0, 0}, {0, 200}}},
      {"another style keeps its space, the larger of the two between them",
       {{"L", true, false}, {"B", true, false}},
       {{100, 200}, {0, 200}}},
      {"a page break between them keeps both", {{"L", false, false}, {"B", false, false, true}},
       {{100, 200}, {100, 200}}},
      {"only the side that asks loses it", {{"L", true, false}, {"L", false, false}},
       {{100, 0}, {100, 200}}},
      {"automatic spacing, none at the flow's edges", {{"W", false, true}, {"W", false, true}},
       {{0, 280}, {0, 0}}},
  };
  for (const Case &c : cases) {
    std::vector<Block> blocks;
    for (const Para &para : c.flow) {
      ParagraphBlock b;
      b.p.style = QString::fromLatin1(para.style);
      b.p.contextualSpacing = para.contextual;
      b.p.before = 100;
      b.p.after = 200;
      b.p.beforeAuto = b.p.afterAuto = para.autoSpacing;
      b.p.pbb = para.pageBreakBefore;
      blocks.emplace_back(std::move(b));
    }
    // The same flow inside a table's cell is spaced the same.
    TableBlock table;
    TableCell cell;
    // The blocks are copied before spaceParagraphs changes them in place, so both flows start from
    // the same input.
    cell.blocks = blocks;
    table.rows.push_back({cell});
    std::vector<Block> inTable;
    inTable.emplace_back(std::move(table));
    spaceParagraphs(blocks);
    spaceParagraphs(inTable);
    const std::vector<Block> &inCell = std::get<TableBlock>(inTable[0]).rows[0][0].blocks;
    // The index runs over the expected pairs, so a case needs one pair for each paragraph in its
    // flow.
    for (size_t i = 0; i < c.spaces.size(); ++i) {
      const std::vector<Block> &flow = blocks;
      for (const ParaProps *pp : {&std::get<ParagraphBlock>(flow[i]).p,
                                  &std::get<ParagraphBlock>(inCell[i]).p}) {
        // An unset space shows up as -1, which no case expects, so it cannot pass for a space of
        // 0.
        EXPECT_EQ(std::pair(pp->before.value_or(-1), pp->after.value_or(-1)), c.spaces[i])
            << c.what << ", paragraph " << i;
        // The flags must be off afterwards, since before and after now hold the settled numbers
        // and a flag left on would ask for automatic spacing again.
        EXPECT_FALSE(pp->beforeAuto || pp->afterAuto) << c.what;
      }
    }
  }
}

TEST(ParagraphSpacing, AnEmptySectionEndStandsOutOfTheWay) {
  // A (200 after), the empty paragraph ending the first section (none), B (300 before): B's
  // space meets A's as if the empty one were not there; after a table between A and it, the
  // empty paragraph keeps its place.
  const auto beforeB = [](bool afterTable) {
    std::vector<Block> blocks;
    ParagraphBlock a, empty, b;
    // One piece, even a blank one, is what makes A and B count as paragraphs with content; the
    // middle one gets none.
    a.pieces.emplace_back();
    a.p.after = 200;
    empty.p.before = empty.p.after = 0;
    b.pieces.emplace_back();
    b.p.before = 300;
    blocks.emplace_back(std::move(a));
    if (afterTable) {
      blocks.emplace_back(TableBlock{});
    }
    blocks.emplace_back(std::move(empty));
    blocks.emplace_back(std::move(b));
    Section first;
    // The end index is exclusive: with A, the empty paragraph and B it is 2, the position of B, so
    // the empty paragraph is the section's last block.
    first.end = blocks.size() - 1;
    spaceParagraphs(blocks, {first});
    return std::get<ParagraphBlock>(blocks.back()).p.before.value_or(-1);
  };
  // A keeps its 200 and B adds the remaining 100, which gives a gap of 300 in all.
  EXPECT_EQ(beforeB(false), 100) << "the larger of A's 200 and B's 300";
  // Here the space above B is measured against the empty paragraph's 0, so nothing is taken off
  // the 300.
  EXPECT_EQ(beforeB(true), 300) << "after the empty paragraph's none";
}

// Builds one paragraph style entry. An empty based leaves out w:basedOn altogether, which makes
// the style the root of its chain.
QString style(const QString &id, const QString &based, const QString &props) {
  const QString b =
      based.isEmpty() ? QString() : QStringLiteral(R"(<w:basedOn w:val="%1"/>)").arg(based);
  return QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="%1">%2%3</w:style>)")
      .arg(id, b, props);
}

TEST(Styles, ReadsDefaultsEntriesAndTheDefaultParagraphStyle) {
  const XmlDoc d = wpart(
      "styles",
      QStringLiteral(
          R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault>)"
          R"(<w:pPrDefault><w:pPr><w:spacing w:after="160"/></w:pPr></w:pPrDefault></w:docDefaults>)"
          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)"
          R"(<w:style w:type="character" w:default="1" w:styleId="DefChar"/>)"
          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Body"><w:basedOn w:val="Normal"/></w:style>)"));
  const StyleSheet s = parseStyles(d);
  EXPECT_EQ(s.dr.sz, 22);
  EXPECT_EQ(s.dp.after, 160);
  // The character style is stored like the others, but its default mark does not make it the
  // default paragraph style.
  EXPECT_EQ(s.raw.size(), 3);
  EXPECT_EQ(s.defP, QStringLiteral("Body")); // the last default paragraph style
  EXPECT_EQ(s.raw.value(QStringLiteral("Body")).based, QStringLiteral("Normal"));

  // A null document stands for a package without a styles part and must give a usable sheet, not
  // an error.
  const StyleSheet empty = parseStyles(nullptr);
  EXPECT_TRUE(empty.raw.isEmpty());
  EXPECT_FALSE(empty.defP);
  // Without document defaults text is Calibri at 11 points, as in a new Word document.
  for (const StyleSheet &bare : {empty, parseStyles(wpart("styles", {}))}) {
    EXPECT_EQ(bare.dr.font, QStringLiteral("Calibri"));
    EXPECT_EQ(bare.dr.sz, 22);
  }
  // The built-in Calibri applies only when w:docDefaults is absent as a whole. Here it is present
  // with a size alone, so the font stays unset.
  EXPECT_FALSE(s.dr.font) << "defaults that name no font keep the reader's default";
}

TEST(Styles, ResolveAppliesTheChainAndCaches) {
  const XmlDoc d = wpart(
      "styles",
      style(QStringLiteral("A"), {}, QStringLiteral(R"(<w:rPr><w:b/><w:sz w:val="20"/></w:rPr>)")) +
          style(QStringLiteral("B"), QStringLiteral("A"),
                QStringLiteral(
                    R"(<w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:sz w:val="30"/></w:rPr>)")));
  const StyleSheet s = parseStyles(d);
  // Properties are applied from the base towards the derived style: bold comes from A, and B's
  // size of 30 replaces A's 20.
  const ResolvedStyle b = resolveStyle(s, QStringLiteral("B"));
  EXPECT_EQ(b.r.b, true);
  EXPECT_EQ(b.r.sz, 30);
  EXPECT_EQ(b.p.jc, QStringLiteral("center"));
  // The sheet is const, yet resolving a style fills its cache, so a const sheet is not free of
  // changes.
  EXPECT_TRUE(s.cache.find(QStringLiteral("A"))); // the base was cached on the way
  EXPECT_EQ(resolveStyle(s, QStringLiteral("B")), b);
  // An unknown id and no id at all both give an empty style, so a dangling reference in a document
  // does no harm.
  EXPECT_EQ(resolveStyle(s, QStringLiteral("Missing")), ResolvedStyle{});
  EXPECT_EQ(resolveStyle(s, std::nullopt), ResolvedStyle{});
}

TEST(Styles, CyclesAndOverlongChainsAreCut) {
  const XmlDoc cyc = wpart("styles", style(QStringLiteral("X"), QStringLiteral("Y"),
                                           QStringLiteral(R"(<w:rPr><w:b/></w:rPr>)")) +
                                         style(QStringLiteral("Y"), QStringLiteral("X"),
                                               QStringLiteral(R"(<w:rPr><w:i/></w:rPr>)")));
  // X and Y name each other as base. Resolving must end, and still take in the properties of both.
  const ResolvedStyle x = resolveStyle(parseStyles(cyc), QStringLiteral("X"));
  EXPECT_EQ(x.r.b, true);
  EXPECT_EQ(x.r.i, true);

  // S0 based on S1 … S29; only S29 sets the size, S21 sets italics: 21 styles are followed.
  QString chain;
  for (int k = 0; k < 30; ++k) {
    // S20 is the 21st style counted from S0, so its italics must arrive, while S29 is the 30th and
    // lies beyond the cut. The limit is therefore pinned only to between 21 and 29 styles.
    const QString props = k == 29   ? QStringLiteral(R"(<w:rPr><w:sz w:val="40"/></w:rPr>)")
                          : k == 20 ? QStringLiteral(R"(<w:rPr><w:i/></w:rPr>)")
                                    : QString();
    chain += style(QStringLiteral("S%1").arg(k),
                   k < 29 ? QStringLiteral("S%1").arg(k + 1) : QString(), props);
  }
  const ResolvedStyle s0 = resolveStyle(parseStyles(wpart("styles", chain)), QStringLiteral("S0"));
  EXPECT_EQ(s0.r.i, true);
  EXPECT_FALSE(s0.r.sz);
}

TEST(Numbering, ReadsLevelsWithDefaultsAndInstancesWithOverrides) {
  // The level text contains a closing parenthesis followed by a quote, which would end an ordinary
  // raw string, so that one piece uses the delimiter x.
  const XmlDoc d = wpart(
      "numbering",
      QStringLiteral(
          R"(<w:abstractNum w:abstractNumId="3">)"
          R"x(<w:lvl w:ilvl="0"><w:start w:val="4"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1)"/>)x"
          R"(<w:suff w:val="space"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>)"
          R"(<w:lvl w:ilvl="2"><w:numFmt/></w:lvl></w:abstractNum>)"
          R"(<w:num w:numId="1"><w:abstractNumId w:val="3"/>)"
          R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride>)"
          R"(<w:lvlOverride w:ilvl="1"/></w:num>)"));
  const NumberingDefs n = parseNumbering(d);
  ASSERT_EQ(n.abs.size(), 1);
  // Indexing a const map inserts nothing, and the reference keeps the returned value alive for the
  // rest of the test.
  const std::map<int, NumberingLevel> &levels = n.abs[QStringLiteral("3")];
  ASSERT_EQ(levels.size(), 2u);
  const NumberingLevel &l0 = levels.at(0);
  EXPECT_EQ(l0.start, 4);
  EXPECT_EQ(l0.fmt, QStringLiteral("lowerRoman"));
  EXPECT_EQ(l0.text, QStringLiteral("%1)"));
  EXPECT_EQ(l0.suff, QStringLiteral("space"));
  EXPECT_EQ(l0.p.indL, 720);
  EXPECT_EQ(l0.r.b, true);
  EXPECT_FALSE(levels.count(1)); // a gap
  const NumberingLevel &l2 = levels.at(2);
  // A level that gives no start counts from 1.
  EXPECT_EQ(l2.start, 1);
  EXPECT_EQ(l2.fmt, QStringLiteral("decimal")); // numFmt without value counts as absent
  EXPECT_EQ(l2.suff, QStringLiteral("tab"));
  const NumInstance &inst = n.nums[QStringLiteral("1")];
  EXPECT_EQ(inst.abs, QStringLiteral("3"));
  // The override for level 1 holds no w:startOverride, so it leaves no entry; a 0 in its place
  // would restart that level at 0.
  EXPECT_EQ(inst.ov, (std::map<int, int>{{0, 5}}));
  EXPECT_TRUE(parseNumbering(nullptr).nums.isEmpty());
}

// Zero has no letter form, and zero and negative numbers have no Roman one, so these give an empty
// text. An unknown format falls back to plain digits, and so does a Roman number as large as two
// billion, which would otherwise be a string of two million letters m.
TEST(FmtNum, WritesEachFormat) {
  const struct {
    long long n;
    const char *fmt;
    const char16_t *text;
  } cases[] = {{1, "lowerLetter", u"a"},
               {26, "lowerLetter", u"z"},
               {27, "lowerLetter", u"aa"},
               {28, "lowerLetter", u"ab"},
               {52, "lowerLetter", u"az"},
               {53, "lowerLetter", u"ba"},
               {0, "lowerLetter", u""},
               {703, "upperLetter", u"AAA"},
               {1994, "upperRoman", u"MCMXCIV"},
               {4, "lowerRoman", u"iv"},
               {4000, "lowerRoman", u"mmmm"},
               {0, "lowerRoman", u""},
               {-3, "upperRoman", u""},
               {7, "decimalZero", u"07"},
               {10, "decimalZero", u"10"},
               {100, "decimalZero", u"100"},
               {3, "ordinal", u"3°"},
               {5, "none", u""},
               {12, "decimal", u"12"},
               {12, "chineseCounting", u"12"},
               {2'000'000'000, "lowerRoman", u"2000000000"}};
  for (const auto &c : cases) {
    EXPECT_EQ(fmtNum(c.n, QString::fromLatin1(c.fmt)), QString::fromUtf16(c.text))
        << c.n << " " << c.fmt;
  }
}

// Symbol fonts place their glyphs in the private range from U+F000, which other fonts cannot show,
// so known codes become ordinary characters. The first character decides, as the case with a
// trailing x shows. An unknown private code or an empty text becomes a round bullet, and ordinary
// characters pass through unchanged.
TEST(BulletChar, MapsSymbolFontCodes) {
  const struct {
    const char16_t *in;
    const char16_t *out;
  } cases[] = {{u"", u"•"},       {u"\uF0B7", u"•"}, {u"\uF0A7", u"▪"}, {u"\uF0D8", u"➢"},
               {u"\uF0FC", u"✓"}, {u"\uF076", u"❖"}, {u"\uF0E8", u"➔"}, {u"\uF0A7x", u"▪"},
               {u"\uF123", u"•"}, {u"o", u"o"},      {u"–", u"–"}};
  for (const auto &c : cases) {
    EXPECT_EQ(bulletChar(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
  }
}

} // namespace
} // namespace tessaro
