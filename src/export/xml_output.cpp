/*
 * Replaces characters that XML 1.0 forbids in a parsed tree and saves the tree as text.
 * makeXmlSafe tests the raw bytes of each value and decodes, replaces and encodes again only where
 * that test fails. serialise checks nothing itself, so doubtful text must go through makeXmlSafe
 * first.
 */
#include "export/xml_output.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace tessaro {
namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool allowed(char32_t c) {
  if (c < 0x20) {
    return c == 0x09 || c == 0x0A || c == 0x0D;
  }
  return c < 0xD800 || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the bytes are well-formed UTF-8 of allowed characters only: the common case, checked
// without decoding into a QString.
bool safeUtf8(const char *s) {
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  while (*p) {
    const unsigned char b = *p;
    if (b < 0x80) {
      if (!allowed(b)) {
        return false;
      }
      ++p;
      continue;
    }
    int len = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      c = b & 0x07;
    } else {
      return false;
    }
    for (int i = 1; i < len; ++i) {
      // The terminating zero is no continuation byte either, so a sequence cut off by the end of
      // the string stops here and nothing past it is read.
      if ((p[i] & 0xC0) != 0x80) {
        return false;
      }
      c = (c << 6) | (p[i] & 0x3F);
    }
    // Indexed by length: the smallest code point that needs so many bytes. C1 81 decodes to 0x41,
    // below 0x80, and is refused as overlong.
    static constexpr char32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < MIN[len] || !allowed(c)) {
      return false;
    }
    p += len;
  }
  return true;
}

std::string safeCopy(const char *s) {
  // fromUtf8 already turns invalid byte sequences into U+FFFD; xmlSafe then handles characters
  // that decode well but are forbidden.
  return xmlSafe(QString::fromUtf8(s)).toUtf8().toStdString();
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void *data, size_t size) override {
    out.append(static_cast<const char *>(data), size);
  }
};

} // namespace

QString xmlSafe(const QString &text) {
  QString out = text;
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = out.at(i).unicode();
    // A complete pair is stepped over as one, since `allowed` would refuse each half by itself.
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
      ++i;
      continue;
    }
    if (QChar::isSurrogate(u) || !allowed(u)) {
      out[i] = QChar(REPLACEMENT);
    }
  }
  return out;
}

void makeXmlSafe(pugi::xml_node root) {
  // Iterative: the trees are deep enough that recursion is not worth the risk.
  std::vector<pugi::xml_node> stack{root};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !safeUtf8(n.value())) {
      n.set_value(safeCopy(n.value()).c_str());
    }
    for (pugi::xml_attribute a : n.attributes()) {
      if (!safeUtf8(a.value())) {
        a.set_value(safeCopy(a.value()).c_str());
      }
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      stack.push_back(c);
    }
  }
}

QString serialise(const pugi::xml_document &doc) {
  StringWriter w;
  doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  QString text = QString::fromUtf8(w.out.data(), static_cast<qsizetype>(w.out.size()));
  // The flag above only suppresses the declaration pugixml would add; one that is a node of the
  // tree is still written and must not be doubled.
  return text.startsWith(u"<?xml") ? text : XML_HEAD + text;
}

} // namespace tessaro
