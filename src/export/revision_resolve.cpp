#include "export/revision_resolve.h"

#include "export/xml_edit.h"
#include "word/xml_access.h"

#include <string_view>
#include <vector>

namespace tessaro {
namespace {

bool endsWithPr(std::string_view name) {
  return name.size() >= 2 && name.substr(name.size() - 2) == "Pr";
}

// Removes the marks of formatting changes and of table cell changes, with their content.
bool dropChangeMarks(pugi::xml_node root, NodeBin &bin) {
  bool any = false;
  const auto groups = groupsNamed(
      root,
      {"rPrChange", "pPrChange", "sectPrChange", "tblPrChange", "tblPrExChange", "tblGridChange",
       "trPrChange", "tcPrChange", "numberingChange", "cellIns", "cellDel", "cellMerge",
       "moveFromRangeStart", "moveFromRangeEnd", "moveToRangeStart", "moveToRangeEnd"},
      W);
  for (const auto &group : groups) {
    for (pugi::xml_node e : group) {
      any = true;
      if (bin.inTree(e)) {
        bin.drop(e);
      }
    }
  }
  bin.empty();
  return any;
}

// Insertions, deletions and moves: the view's content kept as plain content, the rest removed.
// Returns the paragraphs whose paragraph mark went away.
std::vector<pugi::xml_node> applyContentMarks(pugi::xml_node root, bool accept, NodeBin &bin,
                                              bool &any) {
  std::vector<pugi::xml_node> joined;
  const auto groups = groupsNamed(root, {"ins", "del", "moveFrom", "moveTo"}, W);
  for (size_t g = 0; g < groups.size(); ++g) {
    any = any || !groups[g].empty();
    const bool removal = g == 1 || g == 2; // del, moveFrom
    const bool gone = accept == removal;
    for (pugi::xml_node e : groups[g]) {
      if (!bin.inTree(e)) {
        continue;
      }
      pugi::xml_node parent = e.parent();
      if (endsWithPr(localName(parent))) {
        pugi::xml_node holder = parent.parent();
        if (gone && localName(parent) == "rPr" && localName(holder) == "pPr") {
          joined.push_back(holder.parent());
        }
        bin.drop(e);
      } else if (gone) {
        bin.drop(e);
      } else {
        unwrap(e, bin);
      }
    }
  }
  return joined;
}

void showDeletedText(pugi::xml_node root) {
  for (const auto &[from, to] :
       {std::pair{"delText", "t"}, std::pair{"delInstrText", "instrText"}}) {
    for (pugi::xml_node e : allNamed(root, from, W)) {
      e.set_name(nameLike(e, to).c_str());
    }
  }
}

// A paragraph without its mark: its content moves to the start of the next paragraph, which
// keeps its own properties.
void joinWithNext(pugi::xml_node p, NodeBin &bin) {
  if (!bin.inTree(p) || kid(kid(p, "pPr"), "sectPr")) {
    return;
  }
  pugi::xml_node next = p.next_sibling();
  while (next) {
    if (next.type() == pugi::node_element) {
      const std::string_view name = localName(next);
      if (name == "p" || name == "tbl" || name == "sdt") {
        break;
      }
    }
    next = next.next_sibling();
  }
  if (!next || localName(next) != "p") {
    return;
  }
  pugi::xml_node nextPPr = kid(next, "pPr");
  pugi::xml_node after = nextPPr; // content goes in after this node, at the very start without
  for (pugi::xml_node c = p.first_child(); c;) {
    pugi::xml_node following = c.next_sibling();
    if (!(c.type() == pugi::node_element && localName(c) == "pPr")) {
      after = after ? next.insert_move_after(c, after) : next.prepend_move(c);
    }
    c = following;
  }
  bin.drop(p);
}

} // namespace

bool resolveRevisions(pugi::xml_document &part, RevisionMode mode) {
  const bool accept = mode == RevisionMode::Accept;
  // The whole part, not only its first element: a damaged part may hold several.
  pugi::xml_node root = part;
  NodeBin bin(root);
  bool any = dropChangeMarks(root, bin);
  // The bin keeps what it holds until the end: the joined paragraphs are checked against it.
  const std::vector<pugi::xml_node> joined = applyContentMarks(root, accept, bin, any);
  if (!accept) {
    showDeletedText(root);
  }
  for (pugi::xml_node p : joined) {
    joinWithNext(p, bin);
  }
  return any;
}

} // namespace tessaro
