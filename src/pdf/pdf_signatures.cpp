#include "pdf/pdf_signatures.h"

#include "core/limits.h"
#include "core/strings.h"
#include "pdf/pdf_date.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace tessaro {
namespace {

// White space as a regular expression's \s sees a byte text.
bool isSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x09 && u <= 0x0d) || u == 0x20 || u == 0xa0;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

qsizetype skipSpace(QByteArrayView d, qsizetype p) {
  while (p < d.size() && isSpace(d[p])) {
    ++p;
  }
  return p;
}

// An unsigned decimal at p (at most 18 digits, so it fits); advances p.
std::optional<qint64> readUInt(QByteArrayView d, qsizetype &p) {
  qsizetype q = p;
  qint64 v = 0;
  while (q < d.size() && isDigit(d[q])) {
    if (q - p >= 18) {
      return std::nullopt;
    }
    v = v * 10 + (d[q] - '0');
    ++q;
  }
  if (q == p) {
    return std::nullopt;
  }
  p = q;
  return v;
}

// Object boundaries for positions asked in ascending order: each search resumes where the last
// one stopped, so a whole pass over the file stays linear however many occurrences it holds.
class ObjectLocator {
public:
  explicit ObjectLocator(QByteArrayView data) : m_d(data) {}

  struct Object {
    QByteArrayView dict;
    std::optional<qint64> number;
  };

  Object around(qsizetype pos) {
    // Last "obj" beginning at or before pos.
    while (true) {
      const qsizetype next = m_d.indexOf("obj", m_scanned);
      if (next < 0 || next > pos) {
        break;
      }
      m_lastObj = next;
      m_scanned = next + 1;
    }
    if (m_endObj < pos) {
      m_endObj = m_d.indexOf("endobj", pos);
      if (m_endObj < 0) {
        m_endObj = m_d.size(); // no later "endobj" at all
      }
    }
    const qsizetype start = m_lastObj < 0 ? 0 : m_lastObj;
    qsizetype end = m_endObj;
    if (end >= m_d.size()) {
      end = std::min<qsizetype>(pos + 4000, m_d.size());
    }
    Object o;
    o.dict = m_d.sliced(start, std::max<qsizetype>(0, end - start));
    if (m_lastObj >= 0) {
      o.number = numberBefore(m_lastObj);
    }
    return o;
  }

private:
  // "N G " right before the keyword, within 24 bytes.
  std::optional<qint64> numberBefore(qsizetype start) const {
    const qsizetype lo = std::max<qsizetype>(0, start - 24);
    qsizetype p = start;
    auto back = [&](bool (*pred)(char)) {
      const qsizetype from = p;
      while (p > lo && pred(m_d[p - 1])) {
        --p;
      }
      return p < from;
    };
    if (!back(isSpace) || !back(isDigit)) {
      return std::nullopt;
    }
    if (!back(isSpace)) {
      return std::nullopt;
    }
    const qsizetype numEnd = p;
    if (!back(isDigit)) {
      return std::nullopt;
    }
    // A run cut by the window's edge still counts, from where the window starts.
    qsizetype q = p;
    qint64 v = 0;
    for (; q < numEnd && q - p < 18; ++q) {
      v = v * 10 + (m_d[q] - '0');
    }
    return v;
  }

  QByteArrayView m_d;
  qsizetype m_scanned = 0;
  qsizetype m_lastObj = -1;
  qsizetype m_endObj = -1;
};

// "/ByteRange [a b c d]" at p; the sum c + d.
std::optional<qint64> byteRangeEnd(QByteArrayView d, qsizetype p) {
  p = skipSpace(d, p + 10);
  if (p >= d.size() || d[p] != '[') {
    return std::nullopt;
  }
  qint64 n[4] = {};
  p = skipSpace(d, p + 1);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      const qsizetype q = skipSpace(d, p);
      if (q == p) {
        return std::nullopt;
      }
      p = q;
    }
    const auto v = readUInt(d, p);
    if (!v) {
      return std::nullopt;
    }
    n[i] = *v;
  }
  p = skipSpace(d, p);
  if (p >= d.size() || d[p] != ']') {
    return std::nullopt;
  }
  return n[2] + n[3];
}

// The inside of the first "/Contents <hex>" of a dictionary.
QByteArrayView contentsHex(QByteArrayView dict) {
  qsizetype from = 0;
  while (true) {
    const qsizetype k = dict.indexOf("/Contents", from);
    if (k < 0) {
      return {};
    }
    from = k + 1;
    qsizetype p = skipSpace(dict, k + 9);
    if (p >= dict.size() || dict[p] != '<') {
      continue;
    }
    const qsizetype start = p + 1;
    p = start;
    while (p < dict.size() && (hexValue(dict[p]) >= 0 || isSpace(dict[p]))) {
      ++p;
    }
    if (p < dict.size() && dict[p] == '>') {
      return dict.sliced(start, p - start);
    }
  }
}

// The whole blob, so that two people's signatures whose blobs begin alike (with the same
// authority's certificate) differ; the same signature in two versions of a file has the same
// blob however its hex digits are spaced or cased.
QString signatureKey(QByteArrayView hex) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray digits;
  digits.reserve(hex.size());
  for (const char c : hex) {
    if (!isSpace(c)) {
      digits += static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    }
  }
  hash.addData(digits);
  return QString::fromLatin1(hash.result().toHex());
}

// "/V N G R" in a field dictionary: the object number N.
std::optional<qint64> fieldValueRef(QByteArrayView dict) {
  qsizetype from = 0;
  while (true) {
    const qsizetype k = dict.indexOf("/V", from);
    if (k < 0) {
      return std::nullopt;
    }
    from = k + 1;
    qsizetype p = k + 2;
    auto space = [&] {
      const qsizetype q = skipSpace(dict, p);
      const bool any = q > p;
      p = q;
      return any;
    };
    if (!space()) {
      continue;
    }
    const auto num = readUInt(dict, p);
    if (!num || !space() || !readUInt(dict, p) || !space()) {
      continue;
    }
    if (p < dict.size() && dict[p] == 'R') {
      return num;
    }
  }
}

bool isNameChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Positions of "/FT /Sig" (not "/FT /Signature…").
std::vector<qsizetype> sigFieldPositions(QByteArrayView d) {
  std::vector<qsizetype> out;
  for (qsizetype k = d.indexOf("/FT"); k >= 0; k = d.indexOf("/FT", k + 1)) {
    const qsizetype p = skipSpace(d, k + 3);
    if (QByteArrayView(d).sliced(p).startsWith("/Sig") &&
        (p + 4 >= d.size() || !isNameChar(d[p + 4]))) {
      out.push_back(k);
      if (std::ssize(out) >= limits::PDF_MAX_SIGNATURES) {
        break;
      }
    }
  }
  return out;
}

// The end of the dictionary that opens with "<<" at p (just past its ">>"), -1 when it does not
// close within the bound. Strings are not looked into: a ">>" in one is taken as written.
qsizetype dictEnd(QByteArrayView d, qsizetype p) {
  constexpr qsizetype MOST = 1 << 16;
  int depth = 0;
  for (qsizetype q = p; q + 1 < d.size() && q - p < MOST; ++q) {
    if (d[q] == '<' && d[q + 1] == '<') {
      ++depth;
      ++q;
    } else if (d[q] == '>' && d[q + 1] == '>') {
      ++q;
      if (--depth == 0) {
        return q + 1;
      }
    }
  }
  return -1;
}

// "N G R" at p: N.
std::optional<qint64> referenceAt(QByteArrayView d, qsizetype p) {
  const auto num = readUInt(d, p);
  const qsizetype g = skipSpace(d, p);
  if (!num || g == p) {
    return std::nullopt;
  }
  p = g;
  if (!readUInt(d, p)) {
    return std::nullopt;
  }
  p = skipSpace(d, p);
  if (p < d.size() && d[p] == 'R' && (p + 1 >= d.size() || !isNameChar(d[p + 1]))) {
    return num;
  }
  return std::nullopt;
}

// The text of the latest object N in the file, up to its "endobj".
QByteArrayView objectText(QByteArrayView d, qint64 num) {
  const QByteArray head = QByteArray::number(num) + ' ';
  for (qsizetype k = d.lastIndexOf(head); k >= 0; k = k > 0 ? d.lastIndexOf(head, k - 1) : -1) {
    if (k > 0 && isDigit(d[k - 1])) {
      continue;
    }
    qsizetype p = k + head.size();
    p = skipSpace(d, p);
    if (!readUInt(d, p)) {
      continue;
    }
    p = skipSpace(d, p);
    if (QByteArrayView(d).sliced(p).startsWith("obj")) {
      const qsizetype end = d.indexOf("endobj", p);
      return d.sliced(p, (end < 0 ? d.size() : end) - p);
    }
  }
  return {};
}

// The signatures of a document's usage rights (/UR, /UR3 in its /Perms), which an application
// put there: their objects, and the places of those written directly into /Perms.
struct UsageRights {
  QSet<qint64> objects;
  std::vector<std::pair<qsizetype, qsizetype>> spans;
  bool covers(qsizetype pos) const {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const auto &s) { return pos >= s.first && pos < s.second; });
  }
};

UsageRights usageRights(QByteArrayView d) {
  UsageRights out;
  int seen = 0;
  for (qsizetype k = d.indexOf("/Perms"); k >= 0 && seen < limits::PDF_MAX_SIGNATURES;
       k = d.indexOf("/Perms", k + 1), ++seen) {
    qsizetype p = skipSpace(d, k + 6);
    QByteArrayView perms;
    qsizetype base = 0; // where `perms` starts in the file, for direct dictionaries
    if (const auto ref = referenceAt(d, p)) {
      perms = objectText(d, *ref);
      base = perms.isEmpty() ? 0 : perms.data() - d.data();
    } else if (p + 1 < d.size() && d[p] == '<' && d[p + 1] == '<') {
      const qsizetype end = dictEnd(d, p);
      perms = d.sliced(p, (end < 0 ? d.size() : end) - p);
      base = p;
    }
    for (const char *key : {"/UR3", "/UR"}) {
      const QByteArrayView name(key);
      for (qsizetype u = perms.indexOf(name); u >= 0; u = perms.indexOf(name, u + 1)) {
        const qsizetype v = skipSpace(perms, u + name.size());
        if (v < perms.size() && isNameChar(perms[v]) && v == u + name.size()) {
          continue; // a longer name
        }
        if (const auto ref = referenceAt(perms, v)) {
          out.objects.insert(*ref);
        } else if (v + 1 < perms.size() && perms[v] == '<' && perms[v + 1] == '<') {
          const qsizetype end = dictEnd(perms, v);
          out.spans.emplace_back(base + v, base + (end < 0 ? perms.size() : end));
        }
      }
    }
  }
  return out;
}

// A DER/BER element: tag at `at`, contents [begin, end), the next element at `next`.
struct Element {
  unsigned char tag = 0;
  qsizetype at = 0, begin = 0, end = 0, next = 0;
};

// Failing reads throw this; the walk turns it into "no names".
struct DerError {};

class DerReader {
public:
  explicit DerReader(QByteArrayView data) : m_d(data) {}

  Element element(qsizetype p, int depth = 0) const {
    if (depth > limits::DER_MAX_DEPTH || p < 0 || p + 2 > m_d.size()) {
      throw DerError{};
    }
    Element e;
    e.at = p;
    e.tag = static_cast<unsigned char>(m_d[p]);
    const auto len = static_cast<unsigned char>(m_d[p + 1]);
    e.begin = p + 2;
    if (len == 0x80) {
      qsizetype q = e.begin;
      while (q < m_d.size() && !(q + 1 < m_d.size() && m_d[q] == 0 && m_d[q + 1] == 0)) {
        q = element(q, depth + 1).next;
      }
      e.end = std::min(q, m_d.size());
      e.next = e.end + 2;
      return e;
    }
    qint64 length = len;
    if (len > 0x80) {
      const int count = len & 0x7f;
      if (count > 7 || e.begin + count > m_d.size()) {
        throw DerError{};
      }
      length = 0;
      for (int i = 0; i < count; ++i) {
        length = (length << 8) | static_cast<unsigned char>(m_d[e.begin + i]);
      }
      e.begin += count;
    }
    if (length > m_d.size() - e.begin) {
      throw DerError{};
    }
    e.end = e.begin + static_cast<qsizetype>(length);
    e.next = e.end;
    return e;
  }

  std::vector<Element> children(const Element &e) const {
    std::vector<Element> out;
    qsizetype p = e.begin;
    while (p < e.end) {
      out.push_back(element(p));
      p = out.back().next;
    }
    return out;
  }

  Element child(const Element &e, size_t i) const {
    const auto kids = children(e);
    if (i >= kids.size()) {
      throw DerError{};
    }
    return kids[i];
  }

  QByteArrayView encoding(const Element &e) const {
    const qsizetype end = std::min(e.next, m_d.size());
    return m_d.sliced(e.at, end - e.at);
  }

  QByteArrayView contents(const Element &e) const {
    return m_d.sliced(e.begin, std::min(e.end, m_d.size()) - e.begin);
  }

  QString stringValue(const Element &e) const {
    const QByteArrayView c = m_d.sliced(e.begin, std::min(e.end, m_d.size()) - e.begin);
    if (e.tag == 0x1e) {
      QString s;
      s.reserve(c.size() / 2);
      for (qsizetype i = 0; i + 1 < c.size(); i += 2) {
        s += QChar(static_cast<char16_t>((static_cast<unsigned char>(c[i]) << 8) |
                                         static_cast<unsigned char>(c[i + 1])));
      }
      return s;
    }
    return QString::fromUtf8(c);
  }

  // The value of the first attribute of a Name whose identifier ends with `oid`.
  QString attribute(const Element &name, QByteArrayView oid) const {
    for (const Element &set : children(name)) {
      for (const Element &pair : children(set)) {
        const auto kids = children(pair);
        if (kids.size() >= 2 && encoding(kids[0]).endsWith(oid)) {
          return stringValue(kids[1]);
        }
      }
    }
    return {};
  }

private:
  QByteArrayView m_d;
};

QByteArray hexBytes(QByteArrayView hex) {
  QByteArray out;
  out.reserve(hex.size() / 2);
  int high = -1;
  for (const char c : hex) {
    if (isSpace(c)) {
      continue;
    }
    const int v = hexValue(c);
    if (v < 0) {
      continue; // malformed: the digit is passed over
    }
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>((high << 4) | v);
      high = -1;
    }
  }
  return out;
}

} // namespace

QByteArray readPdfStr(QByteArrayView d, qsizetype pos) {
  QByteArray out;
  if (pos < 0 || pos >= d.size()) {
    return out;
  }
  if (d[pos] == '(') {
    int depth = 1;
    qsizetype p = pos + 1;
    while (p < d.size()) {
      const char c = d[p++];
      if (c == '\\') {
        if (p >= d.size()) {
          break;
        }
        const char e = d[p++];
        switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case '\r':
          if (p < d.size() && d[p] == '\n') {
            ++p;
          }
          break;
        case '\n':
          break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int i = 0; i < 2 && p < d.size() && d[p] >= '0' && d[p] <= '7'; ++i) {
              v = v * 8 + (d[p++] - '0');
            }
            out += static_cast<char>(v & 0xff);
          } else {
            out += e;
          }
        }
        continue;
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
      out += c;
    }
    return out;
  }
  const qsizetype start = d[pos] == '<' ? pos + 1 : pos;
  qsizetype end = d.indexOf('>', start);
  if (end < 0) {
    end = d.size();
  }
  QByteArray digits;
  for (qsizetype i = start; i < end; ++i) {
    if (!isSpace(d[i])) {
      digits += d[i];
    }
  }
  if (digits.size() % 2 == 1) {
    digits += '0';
  }
  return hexBytes(digits);
}

QString pdfText(QByteArrayView raw) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xfe &&
      static_cast<unsigned char>(raw[1]) == 0xff) {
    QString s;
    s.reserve((raw.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < raw.size(); i += 2) {
      s += QChar(static_cast<char16_t>((static_cast<unsigned char>(raw[i]) << 8) |
                                       static_cast<unsigned char>(raw[i + 1])));
    }
    return s;
  }
  if (raw.startsWith("\xef\xbb\xbf")) {
    return QString::fromUtf8(raw.sliced(3));
  }
  return QString::fromLatin1(raw);
}

QString dictStr(QByteArrayView dict, QByteArrayView key) {
  const QByteArray needle = '/' + key.toByteArray();
  for (qsizetype k = dict.indexOf(needle); k >= 0; k = dict.indexOf(needle, k + 1)) {
    const qsizetype p = skipSpace(dict, k + needle.size());
    if (p >= dict.size()) {
      break;
    }
    const bool literal = dict[p] == '(';
    const bool hex = dict[p] == '<' && (p + 1 >= dict.size() || dict[p + 1] != '<');
    if (!literal && !hex) {
      continue;
    }
    QString s = pdfText(readPdfStr(dict, p));
    s.remove(QChar(0));
    return s.trimmed();
  }
  return {};
}

namespace {

struct Cert {
  Element serial, issuer, subject;
  std::optional<Element> extensions; // the [3] element of the to-be-signed part
};

Cert readCert(const DerReader &der, const Element &cert) {
  const auto tbs = der.children(der.child(cert, 0));
  const size_t base = !tbs.empty() && tbs[0].tag == 0xa0 ? 1 : 0;
  if (tbs.size() <= base + 4) {
    throw DerError{};
  }
  Cert c{tbs[base], tbs[base + 2], tbs[base + 4], std::nullopt};
  for (size_t i = base + 5; i < tbs.size(); ++i) {
    if (tbs[i].tag == 0xa3) {
      c.extensions = tbs[i];
    }
  }
  return c;
}

// The key identifier of a certificate's subject key identifier extension, if it has one.
std::optional<QByteArrayView> subjectKeyId(const DerReader &der, const Cert &c) {
  static const QByteArrayView SKI("\x06\x03\x55\x1d\x0e", 5);
  if (!c.extensions) {
    return std::nullopt;
  }
  for (const Element &ext : der.children(der.child(*c.extensions, 0))) {
    const auto kids = der.children(ext);
    if (kids.size() >= 2 && der.encoding(kids[0]).endsWith(SKI)) {
      return der.contents(der.child(kids.back(), 0)); // OCTET STRING in the OCTET STRING
    }
  }
  return std::nullopt;
}

// The certificate the first SignerInfo names: by issuer and serial number, or by subject key
// identifier. Other certificates in the blob (an authority, an OCSP responder, a time-stamping
// authority) may issue none of the rest either, so the chain alone can name the wrong one.
const Cert *signerBySid(const DerReader &der, const Element &signedData,
                        const std::vector<Cert> &certs) {
  const auto kids = der.children(signedData);
  // signerInfos is the last SET, after version, digest algorithms and content.
  if (kids.size() < 4 || kids.back().tag != 0x31) {
    return nullptr;
  }
  const auto signerInfos = der.children(kids.back());
  if (signerInfos.empty()) {
    return nullptr;
  }
  const Element sid = der.child(signerInfos.front(), 1);
  for (const Cert &c : certs) {
    if (sid.tag == 0x30) {
      const auto ias = der.children(sid);
      if (ias.size() == 2 && der.encoding(ias[0]) == der.encoding(c.issuer) &&
          der.encoding(ias[1]) == der.encoding(c.serial)) {
        return &c;
      }
    } else if (sid.tag == 0x80) {
      const auto ski = subjectKeyId(der, c);
      if (ski && *ski == der.contents(sid)) {
        return &c;
      }
    }
  }
  return nullptr;
}

// The first certificate that issued none of the others, else the first.
const Cert *signerByChain(const DerReader &der, const std::vector<Cert> &certs) {
  std::vector<QByteArrayView> issuing;
  for (const Cert &c : certs) {
    if (der.encoding(c.issuer) != der.encoding(c.subject)) {
      issuing.push_back(der.encoding(c.issuer));
    }
  }
  for (const Cert &c : certs) {
    if (std::find(issuing.begin(), issuing.end(), der.encoding(c.subject)) == issuing.end()) {
      return &c;
    }
  }
  return &certs.front();
}

} // namespace

CertNames certInfo(QByteArrayView hex) {
  static const QByteArrayView CN("\x06\x03\x55\x04\x03", 5);
  const QByteArray data = hexBytes(hex);
  const DerReader der(data);
  try {
    const Element root = der.element(0);
    const Element signedData = der.child(der.child(root, 1), 0);
    std::optional<Element> certSet;
    for (const Element &e : der.children(signedData)) {
      if (e.tag == 0xa0) {
        certSet = e;
        break;
      }
    }
    if (!certSet) {
      return {};
    }
    std::vector<Cert> certs;
    for (const Element &cert : der.children(*certSet)) {
      certs.push_back(readCert(der, cert));
    }
    if (certs.empty()) {
      return {};
    }
    const Cert *signer = nullptr;
    try {
      signer = signerBySid(der, signedData, certs);
    } catch (const DerError &) {
      // an unreadable SignerInfo leaves the chain to name the signer
    }
    if (!signer) {
      signer = signerByChain(der, certs);
    }
    return {der.attribute(signer->subject, CN), der.attribute(signer->issuer, CN)};
  } catch (const DerError &) {
    return {};
  }
}

std::vector<PdfSignature> readSignatures(const QByteArray &bytes) {
  const QByteArrayView d(bytes);
  std::vector<PdfSignature> records;
  std::vector<std::optional<qint64>> numbers; // beside `records`
  QHash<QString, size_t> byNumber;
  const UsageRights rights = usageRights(d);
  ObjectLocator sigObjects(d);
  int seen = 0;
  for (qsizetype k = d.indexOf("/ByteRange"); k >= 0 && seen < limits::PDF_MAX_SIGNATURES;
       k = d.indexOf("/ByteRange", k + 1)) {
    const auto end = byteRangeEnd(d, k);
    if (!end || rights.covers(k)) {
      continue;
    }
    ++seen;
    const auto obj = sigObjects.around(k);
    const QByteArrayView hex = contentsHex(obj.dict);
    const CertNames names = certInfo(hex);
    PdfSignature sig;
    sig.name = names.signer.isEmpty() ? dictStr(obj.dict, "Name") : names.signer;
    sig.ca = names.issuer;
    sig.date = readPdfDate(dictStr(obj.dict, "M"));
    sig.end = *end;
    sig.key = signatureKey(hex);
    const QString id =
        obj.number ? QString::number(*obj.number) : QStringLiteral("at") + QString::number(k);
    if (const auto it = byNumber.constFind(id); it != byNumber.constEnd()) {
      records[*it] = sig;
    } else {
      byNumber.insert(id, records.size());
      records.push_back(sig);
      numbers.push_back(obj.number);
    }
  }
  if (records.empty()) {
    return records;
  }
  ObjectLocator fieldObjects(d);
  QSet<qint64> inFields;
  for (const qsizetype k : sigFieldPositions(d)) {
    const auto obj = fieldObjects.around(k);
    const auto ref = fieldValueRef(obj.dict);
    if (ref) {
      inFields.insert(*ref);
    }
    const QString name = dictStr(obj.dict, "T");
    if (!ref || name.isEmpty()) {
      continue;
    }
    if (const auto it = byNumber.constFind(QString::number(*ref)); it != byNumber.constEnd()) {
      records[*it].field = name;
    }
  }
  // Usage rights are no one's signature, unless a signature field holds them as well.
  for (size_t i = records.size(); i-- > 0;) {
    if (numbers[i] && rights.objects.contains(*numbers[i]) && !inFields.contains(*numbers[i])) {
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const PdfSignature &a, const PdfSignature &b) { return a.end < b.end; });
  return records;
}

QString sigLine(const PdfSignature &sig) {
  QString line = sig.name.isEmpty() ? tx(QStringLiteral("Signer not stated")) : sig.name;
  if (sig.date) {
    line += QStringLiteral(", ") + fmtDate(*sig.date);
  }
  return line;
}

} // namespace tessaro
