/*
 * Edits pugixml trees in place. Removed nodes are parked in a holder element under the document,
 * so handles gathered earlier can still be tested until the bin is emptied or destroyed, which
 * frees them. The free functions trim a document to one root, dissolve wrappers and build names.
 */
#include "export/xml_edit.h"

#include "word/xml_access.h"

namespace tessaro {

NodeBin::NodeBin(pugi::xml_node anyNode) : m_doc(anyNode.root()) {}

NodeBin::~NodeBin() { empty(); }

void NodeBin::drop(pugi::xml_node n) {
  if (!m_holder) {
    m_holder = m_doc.append_child(pugi::node_element);
  }
  m_holder.append_move(n);
}

// Parked nodes still hang from the document, so the climb stops at its direct child and compares
// that with the holder. A null node gives false.
bool NodeBin::inTree(pugi::xml_node n) const {
  pugi::xml_node top = n;
  for (pugi::xml_node up = n.parent(); up && up != m_doc; up = up.parent()) {
    top = up;
  }
  return top && top != m_holder && top.parent() == m_doc;
}

void NodeBin::empty() {
  if (m_holder) {
    m_doc.remove_child(m_holder);
    m_holder = {};
  }
}

void keepOnlyRootOf(pugi::xml_node e) {
  pugi::xml_node doc = e.root();
  pugi::xml_node keep = e;
  while (keep.parent() && keep.parent() != doc) {
    keep = keep.parent();
  }
  for (pugi::xml_node c = doc.first_child(); c;) {
    // Read before the removal, which frees `c`.
    pugi::xml_node next = c.next_sibling();
    if (c != keep && c.type() != pugi::node_declaration) {
      doc.remove_child(c);
    }
    c = next;
  }
}

void unwrap(pugi::xml_node e, NodeBin &bin) {
  pugi::xml_node parent = e.parent();
  while (pugi::xml_node c = e.first_child()) {
    // Inserting each first child just before `e` keeps their order.
    parent.insert_move_before(c, e);
  }
  bin.drop(e);
}

// The view points into the node's own name, so it must not outlive a rename.
std::string_view prefixOf(pugi::xml_node e) {
  const std::string_view name = e.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// From `w:delText`, `t` gives `w:t`; without a prefix, plain `t`.
std::string nameLike(pugi::xml_node e, std::string_view local) {
  const std::string_view prefix = prefixOf(e);
  std::string out;
  out.reserve(prefix.size() + 1 + local.size());
  if (!prefix.empty()) {
    out.append(prefix).push_back(':');
  }
  out.append(local);
  return out;
}

bool isRunWrapper(pugi::xml_node e) {
  const std::string_view name = localName(e);
  return name == "hyperlink" || name == "sdtContent" || name == "fldSimple" || name == "smartTag" ||
         name == "customXml";
}

} // namespace tessaro
