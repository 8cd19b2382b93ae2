#include "word/xml_access.h"

#include "core/limits.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tessaro {
namespace {

constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

// The next node after n in document order below root, tracking the depth; null at the end.
pugi::xml_node nextInTree(pugi::xml_node n, pugi::xml_node root, int &depth) {
  if (pugi::xml_node c = n.first_child()) {
    ++depth;
    return c;
  }
  while (n && n != root) {
    if (pugi::xml_node s = n.next_sibling()) {
      return s;
    }
    n = n.parent();
    --depth;
  }
  return {};
}

// Refuses a DOCTYPE anywhere and nesting past the limit, in one walk without recursion.
void checkTree(const pugi::xml_document &doc) {
  int depth = 1;
  for (pugi::xml_node n = doc.first_child(); n; n = nextInTree(n, doc, depth)) {
    if (n.type() == pugi::node_doctype) {
      throw std::runtime_error("XML part with a DOCTYPE");
    }
    if (depth > limits::XML_MAX_DEPTH) {
      throw std::runtime_error("XML part nested too deeply");
    }
  }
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
      return a.value();
    }
  }
  return {};
}

} // namespace

XmlDoc xml(QByteArrayView utf8) {
  if (utf8.startsWith("\xEF\xBB\xBF")) {
    utf8 = utf8.sliced(3);
  }
  auto doc = std::make_shared<pugi::xml_document>();
  // White-space-only text is kept (a lone spaced w:t), and a DOCTYPE is parsed so that it can be
  // refused. A parse error keeps what was read before it.
  doc->load_buffer(utf8.data(), static_cast<size_t>(utf8.size()),
                   pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype,
                   pugi::encoding_utf8);
  checkTree(*doc);
  return doc;
}

XmlDoc xml(const QString &text) { return xml(QByteArrayView(text.toUtf8())); }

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
    if (c.type() == pugi::node_element && localName(c) == local) {
      out.push_back(c);
    }
  }
  return out;
}

pugi::xml_node kid(pugi::xml_node e, std::string_view local) {
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && localName(c) == local) {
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
  int depth = 1;
  for (pugi::xml_node n = root.first_child(); n; n = nextInTree(n, root, depth)) {
    if (n.type() == pugi::node_element && localName(n) == local && (!uri || nsUri(n) == uri)) {
      return n;
    }
  }
  return {};
}

std::vector<pugi::xml_node> allNamed(pugi::xml_node root, std::string_view local, const char *uri) {
  std::vector<pugi::xml_node> out;
  int depth = 1;
  for (pugi::xml_node n = root.first_child(); n; n = nextInTree(n, root, depth)) {
    if (n.type() == pugi::node_element && localName(n) == local && (!uri || nsUri(n) == uri)) {
      out.push_back(n);
    }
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

} // namespace tessaro
