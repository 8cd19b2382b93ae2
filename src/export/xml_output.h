// Writing parsed XML parts back out: only characters XML 1.0 allows, an XML declaration in front.
#pragma once

#include <QString>

#include <pugixml.hpp>

namespace tessaro {

// Put in front of a serialised part that has no XML declaration of its own.
inline const QString XML_HEAD =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");

// `text` with every character XML 1.0 forbids (controls other than tab, line feed and carriage
// return, lone surrogates, U+FFFE, U+FFFF) replaced by U+FFFD. Offsets stay as they were.
QString xmlSafe(const QString &text);

// The same for the character data and attribute values of a tree, invalid UTF-8 included, so
// that the tree can be saved as well-formed XML.
void makeXmlSafe(pugi::xml_node root);

// The tree as text, beginning with an XML declaration.
QString serialise(const pugi::xml_document &doc);

} // namespace tessaro
