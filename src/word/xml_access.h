// Namespace-aware access to the XML parts of a Word package. Prefixes are resolved to namespace
// URIs through the xmlns declarations in scope, so a document that binds the main namespace to a
// prefix other than "w" reads the same, and one that uses "w" for another namespace does not.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaro {

// WordprocessingML main namespace (transitional) and the officeDocument relationships namespace;
// their ISO Strict forms read as these.
inline constexpr char W[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char RNS[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A parsed part. Shared, because models keep element handles into it and the export edits it.
using XmlDoc = std::shared_ptr<pugi::xml_document>;

// Parses a part. Throws DamagedFile for a part that is not well formed, has a DOCTYPE or is nested
// deeper than XML_MAX_DEPTH, so that every later walk of the tree, recursive or not, stays within
// a known depth.
XmlDoc xml(QByteArrayView utf8);
XmlDoc xml(const QString &text);
// The same, parsing in place: the tree keeps `utf8` as its string storage instead of a copy.
XmlDoc xml(QByteArray &&utf8);

// The local name of an element: its qualified name after the prefix.
std::string_view localName(pugi::xml_node e);
// The namespace URI bound to the element's prefix (or the default namespace), empty when none.
// The ISO Strict URIs of the main and relationships namespaces are given as W and RNS.
std::string_view nsUri(pugi::xml_node e);
// Whether e is an element with that local name in that namespace.
bool isNs(pugi::xml_node e, const char *uri, std::string_view local);

// The attribute `name` of e in namespace `uri`; failing that the attribute named
// `prefix:name`; a null attribute when neither exists.
pugi::xml_attribute nsAttr(pugi::xml_node e, const char *uri, std::string_view prefix,
                           std::string_view name);
// nsAttr in the w namespace with the fallback "w:" + name.
pugi::xml_attribute wa(pugi::xml_node e, std::string_view name);
// nsAttr in the relationships namespace with the fallback "r:" + name.
pugi::xml_attribute ra(pugi::xml_node e, std::string_view name);

// Child elements of e with that local name, in document order. `kid`: the first, or a null node
// (also when e is null), so chains need no checks.
std::vector<pugi::xml_node> kids(pugi::xml_node e, std::string_view local);
pugi::xml_node kid(pugi::xml_node e, std::string_view local);

// A toggle element is on unless its w:val is "0", "false", "off" or "none"; a null node is off.
bool on(pugi::xml_node toggle);

// Descendant elements of root (root excluded) with that local name, in document order, walked
// without recursion; with `uri`, only those in that namespace.
pugi::xml_node firstNamed(pugi::xml_node root, std::string_view local, const char *uri = nullptr);
std::vector<pugi::xml_node> allNamed(pugi::xml_node root, std::string_view local,
                                     const char *uri = nullptr);
// allNamed for several local names at once, from one walk: one list per name, in their order.
std::vector<std::vector<pugi::xml_node>> groupsNamed(pugi::xml_node root,
                                                     std::initializer_list<std::string_view> locals,
                                                     const char *uri = nullptr);

// Descendants of root with that local name, in document order, without looking inside a match or
// inside an element whose local name is one of `fences`.
std::vector<pugi::xml_node> outermostNamed(pugi::xml_node root, std::string_view local,
                                           std::initializer_list<std::string_view> fences);

// Attribute value as text; absent for a null attribute.
std::optional<QString> attrText(pugi::xml_attribute a);
// A decimal number (surrounding white space allowed); absent when the text is not one.
std::optional<double> num(const char *text);
std::optional<double> num(pugi::xml_attribute a);
// Points in one unit of length: pt, in, cm, mm, Q, pc, pi, px (a ninety-sixth of an inch);
// absent for any other.
std::optional<double> pointsPerUnit(std::string_view unit);
// A measure attribute in units of which `perPoint` make a point (20 for twips, 2 for half-points):
// a decimal number as it stands, or a number with a unit ("12pt", "-2.5cm", as Strict files and
// newer writers give them) converted; absent when it is neither.
std::optional<double> measure(pugi::xml_attribute a, double perPoint);
// UTF-8 from the tree to QString.
inline QString qs(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace tessaro
