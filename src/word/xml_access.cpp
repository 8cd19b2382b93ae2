#include "word/xml_access.h"

#include "core/limits.h"
#include "word/damaged_file.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tessaro {
namespace {

constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

// ISO Strict packages name the same vocabularies under other URIs; each reads as its transitional
// twin, so that every lookup serves both.
constexpr std::pair<std::string_view, std::string_view> STRICT_TWINS[] = {
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", W},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", RNS},
};

std::string_view transitional(std::string_view uri) {
  for (const auto &[strict, twin] : STRICT_TWINS) {
    if (uri == strict) {
      return twin;
    }
  }
  return uri;
}

// Calls `visit` for every node below root in document order with its depth (1 for root's
// children) until it returns false. pugixml's own traversal is iterative, so any depth is safe.
template <typename Visit> void walkTree(pugi::xml_node root, Visit visit) {
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(Visit &v) : visit(v) {}
    bool for_each(pugi::xml_node &n) override { return visit(n, depth() + 1); }
    Visit &visit;
  } walker(visit);
  root.traverse(walker);
}

// Refuses a DOCTYPE anywhere and nesting past the limit, in one walk without recursion.
void checkTree(const pugi::xml_document &doc) {
  walkTree(doc, [](pugi::xml_node n, int depth) {
    if (n.type() == pugi::node_doctype) {
      throw DamagedFile("XML part with a DOCTYPE");
    }
    if (depth > limits::XML_MAX_DEPTH) {
      throw DamagedFile("XML part nested too deeply");
    }
    return true;
  });
}

// The local part of the qualified name q, found without measuring q first.
const char *localStart(const char *q) {
  for (const char *c = q; *c; ++c) {
    if (*c == ':') {
      return c + 1;
    }
  }
  return q;
}

bool sameText(const char *s, std::string_view t) {
  for (const char c : t) {
    if (*s != c) {
      return false;
    }
    ++s;
  }
  return *s == 0;
}

bool hasLocalName(const char *q, std::string_view local) { return sameText(localStart(q), local); }

bool matches(pugi::xml_node n, std::string_view local, const char *uri) {
  return n.type() == pugi::node_element && hasLocalName(n.name(), local) &&
         (!uri || nsUri(n) == uri);
}

std::pair<std::string_view, std::string_view> splitQName(std::string_view q) {
  const auto colon = q.find(':');
  if (colon == std::string_view::npos) {
    return {{}, q};
  }
  return {q.substr(0, colon), q.substr(colon + 1)};
}

// The URI bound to `prefix` (empty: the default namespace) in the scope of element e.
std::string_view resolvePrefix(pugi::xml_node e, std::string_view prefix) {
  if (prefix == "xml") {
    return XML_NS;
  }
  std::string decl = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent()) {
    if (pugi::xml_attribute a = n.attribute(decl.c_str())) {
      return transitional(a.value());
    }
  }
  return {};
}

} // namespace

XmlDoc xml(QByteArrayView utf8) { return xml(utf8.toByteArray()); }

XmlDoc xml(const QString &text) { return xml(text.toUtf8()); }

XmlDoc xml(QByteArray &&utf8) {
  // The document and the buffer its strings point into live and die together.
  struct Owned {
    QByteArray buffer;
    pugi::xml_document doc;
  };
  auto owned = std::make_shared<Owned>();
  owned->buffer = std::move(utf8);
  char *data = owned->buffer.data(); // detaches a shared buffer, so ours alone is edited
  qsizetype size = owned->buffer.size();
  if (owned->buffer.startsWith("\xEF\xBB\xBF")) {
    data += 3;
    size -= 3;
  }
  // White-space-only text is kept (a lone spaced w:t), and a DOCTYPE is parsed so that it can be
  // refused. What a part held before a parse error is never used: a part cut short would read as
  // a shorter document.
  const pugi::xml_parse_result parsed = owned->doc.load_buffer_inplace(
      data, static_cast<size_t>(size),
      pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed) {
    throw DamagedFile(std::string("XML part not well formed: ") + parsed.description() +
                      " at byte " + std::to_string(parsed.offset));
  }
  checkTree(owned->doc);
  return XmlDoc(owned, &owned->doc);
}

std::string_view localName(pugi::xml_node e) { return splitQName(e.name()).second; }

std::string_view nsUri(pugi::xml_node e) {
  if (e.type() != pugi::node_element) {
    return {};
  }
  return resolvePrefix(e, splitQName(e.name()).first);
}

bool isNs(pugi::xml_node e, const char *uri, std::string_view local) {
  return e.type() == pugi::node_element && localName(e) == local && nsUri(e) == uri;
}

pugi::xml_attribute nsAttr(pugi::xml_node e, const char *uri, std::string_view prefix,
                           std::string_view name) {
  // The attribute under the usual prefix is the answer whether or not that prefix is bound to
  // the namespace, unless another prefix binds it; so only other prefixes need resolving.
  pugi::xml_attribute usual;
  for (pugi::xml_attribute a : e.attributes()) {
    const auto [p, local] = splitQName(a.name());
    if (p.empty() || local != name || p == "xmlns") {
      continue;
    }
    if (p == prefix) {
      usual = a;
    } else if (resolvePrefix(e, p) == uri) {
      return a;
    }
  }
  return usual;
}

pugi::xml_attribute wa(pugi::xml_node e, std::string_view name) { return nsAttr(e, W, "w", name); }

pugi::xml_attribute ra(pugi::xml_node e, std::string_view name) {
  return nsAttr(e, RNS, "r", name);
}

std::vector<pugi::xml_node> kids(pugi::xml_node e, std::string_view local) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && hasLocalName(c.name(), local)) {
      out.push_back(c);
    }
  }
  return out;
}

pugi::xml_node kid(pugi::xml_node e, std::string_view local) {
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && hasLocalName(c.name(), local)) {
      return c;
    }
  }
  return {};
}

bool on(pugi::xml_node toggle) {
  if (!toggle) {
    return false;
  }
  const pugi::xml_attribute v = wa(toggle, "val");
  if (!v) {
    return true;
  }
  const std::string_view s = v.value();
  return s != "0" && s != "false" && s != "off" && s != "none";
}

pugi::xml_node firstNamed(pugi::xml_node root, std::string_view local, const char *uri) {
  pugi::xml_node found;
  walkTree(root, [&](pugi::xml_node n, int) {
    if (matches(n, local, uri)) {
      found = n;
    }
    return !found;
  });
  return found;
}

std::vector<pugi::xml_node> allNamed(pugi::xml_node root, std::string_view local, const char *uri) {
  std::vector<pugi::xml_node> out;
  walkTree(root, [&](pugi::xml_node n, int) {
    if (matches(n, local, uri)) {
      out.push_back(n);
    }
    return true;
  });
  return out;
}

std::vector<std::vector<pugi::xml_node>>
groupsNamed(pugi::xml_node root, std::initializer_list<std::string_view> locals, const char *uri) {
  std::vector<std::vector<pugi::xml_node>> out(locals.size());
  walkTree(root, [&](pugi::xml_node n, int) {
    if (n.type() != pugi::node_element) {
      return true;
    }
    const char *name = localStart(n.name());
    std::size_t k = 0;
    for (std::string_view local : locals) {
      if (sameText(name, local)) {
        if (!uri || nsUri(n) == uri) {
          out[k].push_back(n);
        }
        break;
      }
      ++k;
    }
    return true;
  });
  return out;
}

std::vector<pugi::xml_node> outermostNamed(pugi::xml_node root, std::string_view local,
                                           std::initializer_list<std::string_view> fences) {
  std::vector<pugi::xml_node> out;
  // Depth first without recursion: from each node, into its children unless it is a match or a
  // fence, else on to the next sibling of it or of its nearest ancestor below root.
  pugi::xml_node n = root.first_child();
  while (n) {
    bool enter = n.type() == pugi::node_element;
    if (enter) {
      const char *name = localStart(n.name());
      if (sameText(name, local)) {
        out.push_back(n);
        enter = false;
      }
      for (std::string_view fence : fences) {
        enter = enter && !sameText(name, fence);
      }
    }
    if (enter && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) {
      n = n.parent();
    }
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
  return out;
}

std::optional<QString> attrText(pugi::xml_attribute a) {
  if (!a) {
    return std::nullopt;
  }
  return qs(a.value());
}

std::optional<double> num(const char *text) {
  std::string_view s = text ? text : "";
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && space(s.back())) {
    s.remove_suffix(1);
  }
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') {
    s.remove_prefix(1);
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::optional<double> num(pugi::xml_attribute a) {
  if (!a) {
    return std::nullopt;
  }
  return num(a.value());
}

std::optional<double> pointsPerUnit(std::string_view unit) {
  static constexpr std::pair<std::string_view, double> UNITS[] = {
      {"pt", 1},         {"in", 72}, {"cm", 72 / 2.54}, {"mm", 7.2 / 2.54},
      {"Q", 1.8 / 2.54}, {"pc", 12}, {"pi", 12},        {"px", 0.75}};
  for (const auto &[name, points] : UNITS) {
    if (unit == name) {
      return points;
    }
  }
  return std::nullopt;
}

std::optional<double> measure(pugi::xml_attribute a, double perPoint) {
  if (!a) {
    return std::nullopt;
  }
  if (std::optional<double> plain = num(a.value())) {
    return plain;
  }
  const std::string_view s = a.value();
  if (s.size() < 3) {
    return std::nullopt;
  }
  const std::optional<double> unit = pointsPerUnit(s.substr(s.size() - 2));
  const std::optional<double> value = num(std::string(s.substr(0, s.size() - 2)).c_str());
  if (!unit || !value) {
    return std::nullopt;
  }
  return *value * *unit * perPoint;
}

} // namespace tessaro
