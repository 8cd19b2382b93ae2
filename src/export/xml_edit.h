// Small edits of a parsed Word part that keep every node handle valid until the edit is done.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tessaro {

// Removed nodes are parked under a holder beside the document's root element instead of being
// freed, so that handles taken before the edit can still be asked whether they are in the tree.
// The holder and all it holds are freed at `empty()` and at the end.
class NodeBin {
public:
  explicit NodeBin(pugi::xml_node anyNode);
  ~NodeBin();
  NodeBin(const NodeBin &) = delete;
  NodeBin &operator=(const NodeBin &) = delete;

  void drop(pugi::xml_node n);
  // Whether n hangs under the document's root element, not under the holder.
  bool inTree(pugi::xml_node n) const;
  void empty();

private:
  pugi::xml_node m_doc, m_holder;
};

// Removes every top-level node of e's document but e's own top-level element, so that a part
// read past a fault (which may hold several) is written back as well-formed XML.
void keepOnlyRootOf(pugi::xml_node e);

// Replaces e by its own child nodes, in order.
void unwrap(pugi::xml_node e, NodeBin &bin);

// Whether e holds runs of its paragraph inside it: a link, a simple field, a content control's
// content, a smart tag or custom XML. Removed text is never put into one it was not in.
bool isRunWrapper(pugi::xml_node e);

// The prefix of e's qualified name ("w" for w:p), empty when it has none.
std::string_view prefixOf(pugi::xml_node e);
// `local` with the prefix of e in front: the name for a new element in e's namespace.
std::string nameLike(pugi::xml_node e, std::string_view local);

} // namespace tessaro
