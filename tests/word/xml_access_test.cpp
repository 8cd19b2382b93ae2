/*
 * Checks the XML layer on short documents: what the parser accepts, how elements and attributes
 * are found by namespace, and how numbers and measures are read from text. Names are matched by
 * namespace URI or local name, since a file may bind any prefix. Lookups on null nodes give null
 * results, so calls can be chained without checks. Malformed or too deeply nested input must raise
 * DamagedFile and yield no partial tree.
 */
#include "word/xml_access.h"

#include "core/limits.h"
#include "word/damaged_file.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

const QString WNS = QString::fromUtf8(W);

XmlDoc parse(const QString &text) { return xml(text); }

TEST(Xml, AttributesResolveByNamespaceNotByPrefix) {
  // The main namespace under another prefix.
  XmlDoc d = parse(QStringLiteral(R"(<x:p xmlns:x="%1" x:val="uno"/>)").arg(WNS));
  EXPECT_STREQ(wa(d->first_child(), "val").value(), "uno");

  // "w" bound elsewhere: the attribute in the main namespace wins over the literal "w:" one.
  d = parse(
      QStringLiteral(R"(<w:p xmlns:w="urn:other" xmlns:x="%1" w:val="a" x:val="b"/>)").arg(WNS));
  EXPECT_STREQ(wa(d->first_child(), "val").value(), "b");

  // Without one in the main namespace the qualified name "w:val" is the fallback.
  d = parse(QStringLiteral(R"(<w:p xmlns:w="urn:other" w:val="a"/>)"));
  EXPECT_STREQ(wa(d->first_child(), "val").value(), "a");

  // Unprefixed attributes are in no namespace.
  d = parse(QStringLiteral(R"(<p xmlns="%1" val="a"/>)").arg(WNS));
  // The default namespace covers the element but not its attribute, and the bare name "val"
  // doesn't match the "w:val" fallback either.
  EXPECT_FALSE(wa(d->first_child(), "val"));
  EXPECT_FALSE(wa(pugi::xml_node(), "val"));
}

TEST(Xml, ElementNamespacesFollowScopeAndRedeclaration) {
  const XmlDoc d = parse(QStringLiteral(R"(<root xmlns="%1" xmlns:q="urn:q">)"
                                        R"(<body/><q:body/><inner xmlns="urn:z"><body/></inner>)"
                                        R"(<w:body xmlns:w="%1"/></root>)")
                             .arg(WNS));
  // Results come in document order, which the indexes below rely on: the default namespace, urn:q,
  // the redeclared urn:z, then the w prefix.
  const std::vector<pugi::xml_node> all = allNamed(*d, "body");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(isNs(all[0], W, "body"));
  EXPECT_EQ(nsUri(all[1]), "urn:q");
  EXPECT_EQ(nsUri(all[2]), "urn:z");
  EXPECT_TRUE(isNs(all[3], W, "body"));
  EXPECT_EQ(allNamed(*d, "body", W).size(), 2u);
  EXPECT_EQ(firstNamed(*d, "body", "urn:z"), all[2]);
  EXPECT_FALSE(firstNamed(*d, "nothing"));
}

TEST(Xml, KidsMatchLocalNamesInAnyNamespace) {
  const XmlDoc d = parse(
      QStringLiteral(
          R"(<w:p xmlns:w="%1" xmlns:o="urn:o"><w:r>1</w:r><o:r>2</o:r>text<w:pPr/><r>3</r></w:p>)")
          .arg(WNS));
  const pugi::xml_node p = d->first_child();
  // Only child elements count: the text between them and w:pPr are skipped, while r matches under
  // two prefixes and without one.
  const std::vector<pugi::xml_node> rs = kids(p, "r");
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_STREQ(rs[1].text().get(), "2");
  EXPECT_EQ(kid(p, "pPr").name(), std::string("w:pPr"));
  EXPECT_FALSE(kid(kid(kid(p, "missing"), "rPr"), "b")); // chains need no checks
}

TEST(Xml, TogglesAreOnUnlessSwitchedOff) {
  const struct {
    const char *el;
    bool on;
  } cases[] = {{"<w:b/>", true},
               {R"(<w:b w:val="1"/>)", true},
               {R"(<w:b w:val="true"/>)", true},
               {R"(<w:b w:val="on"/>)", true},
               {R"(<w:b w:val="0"/>)", false},
               {R"(<w:b w:val="false"/>)", false},
               {R"(<w:b w:val="off"/>)", false},
               {R"(<w:b w:val="none"/>)", false}};
  // The wrapping w:r is there to declare the prefix; the toggle is its first child.
  for (const auto &c : cases) {
    const XmlDoc d = parse(QStringLiteral(R"(<w:r xmlns:w="%1">%2</w:r>)").arg(WNS, c.el));
    EXPECT_EQ(on(d->first_child().first_child()), c.on) << c.el;
  }
  EXPECT_FALSE(on(pugi::xml_node()));
}

// By default pugixml drops text nodes made only of white space, and a run holding a single space
// would lose it.
TEST(Xml, KeepsWhiteSpaceText) {
  const XmlDoc d = parse(QStringLiteral(R"(<t xml:space="preserve"> </t>)"));
  EXPECT_STREQ(d->first_child().text().get(), " ");
}

// What a part held before a fault is never kept: a cut part would read as a shorter document.
TEST(Xml, RefusesWhatIsNotWellFormed) {
  // "text" and " " contain no element at all, so a document without a root is refused like one
  // with broken tags.
  for (const char *text : {"<a><b/><c>unclosed", "<a><b></a>", "text", " ", "<a", "<a b=>"}) {
    EXPECT_THROW(parse(QString::fromLatin1(text)), DamagedFile) << text;
  }
}

// A DOCTYPE is refused as such, whether it declares an entity inline or points to an external
// file.
TEST(Xml, RefusesDoctypeAndNestingPastTheLimit) {
  EXPECT_THROW(parse(QStringLiteral(R"(<!DOCTYPE a [<!ENTITY x "y">]><a>&x;</a>)")), DamagedFile);
  EXPECT_THROW(parse(QStringLiteral(R"(<!DOCTYPE a SYSTEM "file:///etc/passwd"><a/>)")),
               DamagedFile);
  const auto nested = [](int depth) {
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
  };
  // The limit itself is still allowed; one level more is not.
  EXPECT_NO_THROW(parse(nested(limits::XML_MAX_DEPTH)));
  EXPECT_THROW(parse(nested(limits::XML_MAX_DEPTH + 1)), DamagedFile);
  // Nesting this deep must end in an exception and not exhaust the stack, with or without the
  // closing tags.
  EXPECT_THROW(parse(nested(200'000)), DamagedFile);
  EXPECT_THROW(parse(QStringLiteral("<a>").repeated(200'000)), DamagedFile);
}

// The strict URIs are looked up through the same W constant and the same wa and ra calls, so other
// code needs no second set of names.
TEST(Xml, StrictNamespacesReadAsTheirTransitionalTwins) {
  const XmlDoc d = parse(QStringLiteral(
      R"(<s:p xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main")"
      R"( xmlns:q="http://purl.oclc.org/ooxml/officeDocument/relationships" s:val="v" q:id="i"/>)"));
  const pugi::xml_node p = d->first_child();
  EXPECT_TRUE(isNs(p, W, "p"));
  EXPECT_STREQ(wa(p, "val").value(), "v");
  EXPECT_STREQ(ra(p, "id").value(), "i");
}

TEST(Xml, OutermostNamedStopsAtMatchesAndFences) {
  const XmlDoc d =
      parse(QStringLiteral("<r><box><box/></box><f><box/></f><x><y><box/></y></x><box/></r>"));
  // The box inside the first box is not listed, as its parent already matched, and the one under f
  // is fenced off. That leaves the first box, the one below x and y, and the last.
  const std::vector<pugi::xml_node> found = outermostNamed(*d, "box", {"f"});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], d->first_child().first_child());
  EXPECT_EQ(found[2], d->first_child().last_child());
  // A fence stops the descent into f from above but doesn't apply to the node the search starts
  // from.
  EXPECT_TRUE(outermostNamed(d->first_child().child("f"), "box", {"f"}).size() == 1);
}

// Spaces around the number, one sign and an exponent are accepted. Hexadecimal, inf and nan are
// refused, though the C library's strtod would read them, and so is a number followed by a unit.
TEST(Xml, NumbersAreDecimalTexts) {
  const struct {
    const char *text;
    std::optional<double> value;
  } cases[] = {{"240", 240}, {" -12 ", -12}, {"+5", 5},   {"1.5", 1.5},  {"12pt", {}}, {"", {}},
               {"0x10", {}}, {"inf", {}},    {"nan", {}}, {"1e3", 1000}, {"--1", {}},  {"+-1", {}}};
  for (const auto &c : cases) {
    EXPECT_EQ(num(c.text), c.value) << c.text;
  }
}

// The 20 is the number of result units per point: 12pt gives 240, and 1in, being 72 points, gives
// 1440. A bare number is taken as already in twips and not scaled.
TEST(Xml, MeasuresAreNumbersOrNumbersWithAUnit) {
  const struct {
    const char *text;
    std::optional<double> twips;
  } cases[] = {{"240", 240},     {"12pt", 240},    {"-1.5pt", -30}, {"1in", 1440},
               {"2.54cm", 1440}, {"25.4mm", 1440}, {"1pc", 240},    {"1pi", 240},
               {"pt", {}},       {"12em", {}},     {"50%", {}},     {"", {}}};
  for (const auto &c : cases) {
    const XmlDoc d = parse(QStringLiteral(R"(<e v="%1"/>)").arg(QLatin1String(c.text)));
    const std::optional<double> got = measure(d->first_child().attribute("v"), 20);
    // Fatal on a mismatch, so once got holds a value the expected one does too and can be
    // dereferenced. The tolerance absorbs rounding in conversions such as 2.54cm.
    ASSERT_EQ(got.has_value(), c.twips.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.twips, 1e-9) << c.text;
    }
  }
  EXPECT_FALSE(measure(pugi::xml_attribute(), 20));
}

} // namespace
} // namespace tessaro
