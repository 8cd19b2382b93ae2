/*
 * Checks how signatures are found in the bytes of a PDF and how their signers are named. The DER
 * helpers nest into small hand-built CMS blobs, innermost names first, then certificates, then the
 * signed data, and hexOf gives the hex that certInfo and a /Contents entry take. Other blobs come
 * ready made from the test data folder. sigObject sets such hex into a PDF-like object for
 * readSignatures, whose results come back ordered by where their signed range ends.
 */
#include "pdf/pdf_signatures.h"

#include "core/limits.h"
#include "pdf_writer.h"

#include <QFile>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::hexOf;

// Writes one DER element: tag, length, content. A length below 0x80 is its own single byte; 200
// becomes 81 C8 and 300 becomes 82 01 2C. Two length bytes are the longest form here, so content
// has to stay under 65536 bytes.
QByteArray tlv(unsigned char tag, const QByteArray &content) {
  QByteArray out(1, static_cast<char>(tag));
  const qsizetype n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else if (n < 0x100) {
    out += "\x81";
    out += static_cast<char>(n);
  } else {
    out += "\x82";
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xff);
  }
  return out + content;
}
QByteArray seq(const QByteArray &c) { return tlv(0x30, c); }

// The organisation stands before the common name, so a reader that took the first string it met
// would answer "Org". The tag can be changed to store the common name in another string type,
// whose bytes the caller must then supply.
QByteArray cnName(const QByteArray &cn, unsigned char stringTag = 0x0c) {
  const QByteArray org = seq(tlv(0x06, "\x55\x04\x0a") + tlv(0x0c, "Org"));
  const QByteArray common = seq(tlv(0x06, "\x55\x04\x03") + tlv(stringTag, cn));
  return seq(tlv(0x31, org) + tlv(0x31, common));
}

// Holds just the skeleton of a certificate: the validity has one time, and the key is empty.
// Without the explicit version the serial number comes first and the later fields move up by one,
// so issuer and subject cannot be found by a fixed index.
QByteArray cert(const QByteArray &issuer, const QByteArray &subject, bool explicitVersion = true) {
  const QByteArray alg = seq(tlv(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0b"));
  QByteArray tbs;
  if (explicitVersion) {
    tbs += tlv(0xa0, tlv(0x02, "\x02"));
  }
  tbs += tlv(0x02, "\x01") + alg + issuer + seq(tlv(0x17, "250101000000Z")) + subject + seq({});
  // The size is passed because the leading zero byte would otherwise end the C string at once.
  return seq(seq(tbs) + alg + tlv(0x03, QByteArray("\x00\x01", 2)));
}

QByteArray signedData(const QList<QByteArray> &certs) {
  QByteArray set;
  for (const QByteArray &c : certs) {
    set += c;
  }
  // The closing set, where the SignerInfos belong, is empty, so the signer has to be worked out
  // from the certificates alone.
  const QByteArray sd =
      seq(tlv(0x02, "\x01") + tlv(0x31, {}) +
          seq(tlv(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x01")) + tlv(0xa0, set) + tlv(0x31, {}));
  return seq(tlv(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02") + tlv(0xa0, sd));
}

// trimmed() drops the line end after the digits. A file that cannot be opened is reported here but
// does not stop the test, which goes on with an empty blob.
QByteArray cmsHex(const char *name) {
  QFile f(QStringLiteral(TESSARO_PDF_TEST_DATA "/") + QString::fromLatin1(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll().trimmed();
}
QByteArray rossiHex() { return cmsHex("rossi.cms.hex"); }

TEST(PdfStrings, LiteralAndHexStringsDecode) {
  struct Case {
    QByteArray data;
    QByteArray raw;
  };
  // An octal escape takes at most three digits: \0601 is 060, the character 0, followed by a plain
  // 1. \777 is 511, of which the low byte 0xff stays. A lone hex digit counts as the high half of
  // its byte, so <A> is 0xa0.
  const Case cases[] = {
      {"(a\\(b\\)c)", "a(b)c"},
      {"(\\101\\0601)", "A01"},
      {"(x\\\r\ny\\\nz)", "xyz"},
      {"(\\n\\t\\\\)", "\n\t\\"},
      {"(nested (paren) ok) tail", "nested (paren) ok"},
      {"(\\777)", "\xff"},
      {"(unterminated", "unterminated"},
      {"<41 42\n43>", "ABC"},
      {"<A>", "\xa0"},
      {"<4142", "AB"}, // no closing bracket: read to the end
      {"(ends with backslash\\", "ends with backslash"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(readPdfStr(c.data, 0), c.raw) << c.data.constData();
  }
  EXPECT_EQ(readPdfStr("abc", 7), QByteArray());
}

TEST(PdfStrings, TextStringsDecodeByTheirMark) {
  // The odd seventh byte has no partner for a UTF-16 unit and is dropped.
  EXPECT_EQ(pdfText(QByteArray("\xfe\xff\x00\x5a\x00\xeb\x00", 7)), u"Zë"_qs);
  EXPECT_EQ(pdfText("\xef\xbb\xbfZo\xc3\xab"), u"Zoë"_qs);
  EXPECT_EQ(pdfText("Zo\xeb"), u"Zoë"_qs);
  EXPECT_EQ(dictStr("<< /Name <FEFF004D0061007200690061> >>", "Name"), u"Maria"_qs);
  EXPECT_EQ(dictStr("<< /Name (  Mario \\(MR\\) ) >>", "Name"), u"Mario (MR)"_qs);
  // The first /Name holds a dictionary, so the search goes on to the next one instead of taking
  // the string inside it.
  EXPECT_EQ(dictStr("<< /Name <<\n/X (no) >> /Name (yes) >>", "Name"), u"yes"_qs);
  EXPECT_EQ(dictStr("<< /NameX (no) /Name (a\\000b) >>", "Name"), u"ab"_qs);
  EXPECT_EQ(dictStr("<< /Name () >>", "Name"), QString());
  EXPECT_EQ(dictStr("<< /Name /Rossi >>", "Name"), QString());
}

TEST(CertInfo, NamesTheSignerNotTheAuthority) {
  const QByteArray ca = cnName("Root CA");
  const QByteArray me = cnName("Anna Bianchi");
  // The authority's certificate names itself as issuer, and the same answer is expected wherever
  // it stands in the set. The zeros appended below imitate the padding that fills up a /Contents
  // entry.
  for (const auto &certs : {QList<QByteArray>{cert(ca, me), cert(ca, ca)},
                            QList<QByteArray>{cert(ca, ca), cert(ca, me)}}) {
    const CertNames n = certInfo(hexOf(signedData(certs)) + "000000");
    EXPECT_EQ(n.signer, u"Anna Bianchi"_qs);
    EXPECT_EQ(n.issuer, u"Root CA"_qs);
  }
  // A lone self-signed certificate must still give a signer, although it is its own issuer.
  const CertNames self = certInfo(hexOf(signedData({cert(me, me, false)})));
  EXPECT_EQ(self.signer, u"Anna Bianchi"_qs);
  EXPECT_EQ(self.issuer, u"Anna Bianchi"_qs);
}

TEST(CertInfo, ReadsBmpStringsAndRealCmsBlobs) {
  const QByteArray bmp("\x00\x5a\x00\x6f\x00\xeb", 6);
  const CertNames n = certInfo(hexOf(signedData({cert(cnName("CA"), cnName(bmp, 0x1e))})));
  EXPECT_EQ(n.signer, u"Zoë"_qs);
  const CertNames real = certInfo(rossiHex());
  EXPECT_EQ(real.signer, u"Mario Rossi"_qs);
  EXPECT_EQ(real.issuer, u"Tessaro Test CA"_qs);
}

// Blobs made by OpenSSL whose certificate set begins with an OCSP responder's certificate from an
// authority outside the blob: the responder issued none of the others either, and only the
// SignerInfo tells which certificate signed (openssl cms -cmsout -print shows it).
TEST(CertInfo, TheSignerInfoNamesTheSigningCertificate) {
  for (const char *name : {"ocsp_first.cms.hex", "keyid.cms.hex"}) {
    const CertNames n = certInfo(cmsHex(name));
    EXPECT_EQ(n.signer, u"Mario Rossi"_qs) << name;
    EXPECT_EQ(n.issuer, u"Tessaro Test CA"_qs) << name;
  }
}

TEST(CertInfo, HostileEncodingsGiveNoNames) {
  const QByteArray good = hexOf(signedData({cert(cnName("CA"), cnName("Me"))}));
  QByteArray deep;
  for (int i = 0; i < 100'000; ++i) {
    deep += "3080";
  }
  // In the second case FF announces 127 length bytes, but only 20 bytes follow. In the third, four
  // length bytes announce 4294967295 bytes and one is there. The nested case opens 100,000 levels,
  // enough to exhaust the stack of a reader that recurses without a limit.
  const QByteArray cases[] = {
      good.left(good.size() / 2),    // ends early
      "30FF" + QByteArray(40, 'F'),  // absurd length bytes
      "3084FFFFFFFF00",              // length past the data
      hexOf(signedData({})),         // no certificates
      hexOf(seq(tlv(0x06, "\x2a"))), // no content
      deep,                          // indefinite nesting without end
      "",
  };
  for (const QByteArray &hex : cases) {
    const CertNames n = certInfo(hex);
    EXPECT_TRUE(n.signer.isEmpty() && n.issuer.isEmpty()) << hex.left(40).constData();
  }
}

// A PDF-like byte text with signature objects; the parts between objects are irrelevant here.
QByteArray sigObject(int num, qint64 start2, qint64 len2, const QByteArray &hex,
                     const QByteArray &extra = {}) {
  // The signed range ends at start2 + len2, so 5000 and 100 give the end 5100.
  return QByteArray::number(num) + " 0 obj\n<< /Type /Sig /ByteRange [0 10 " +
         QByteArray::number(start2) + " " + QByteArray::number(len2) + "] /Contents <" + hex +
         "> " + extra + " >>\nendobj\n";
}

TEST(ReadSignatures, SigningOrderFieldsAndKeys) {
  const QByteArray anna = hexOf(signedData({cert(cnName("CA"), cnName("Anna"))}));
  QByteArray file = "%PDF-1.7\n";
  // The objects stand in the order 12, 7, 9 but end at 5100, 1000 and 110, so the result must list
  // them as 9, 7, 12.
  file += sigObject(12, 5000, 100, rossiHex() + "0000", "/M (D:20250301120000+01'00')");
  file += sigObject(7, 900, 100, anna, "/Name (ignored)");
  file += sigObject(9, 100, 10, "00 00", "/Name <FEFF004C0075006300610020>");
  file += "20 0 obj << /FT /Sig /T (Firma A) /V 12 0 R >> endobj\n";
  // /Signature merely begins like /Sig, so this field must not give its title to object 7; the
  // next one, written without a space, must.
  file += "21 0 obj << /FT /Signature /T (wrong) /V 7 0 R >> endobj\n";
  file += "22 0 obj << /FT/Sig /T (Firma B) /V 7 0 R >> endobj\n";
  const auto sigs = readSignatures(file);
  ASSERT_EQ(sigs.size(), 3u);
  EXPECT_EQ(sigs[0].name, u"Luca"_qs); // from /Name, the blob names nobody
  EXPECT_EQ(sigs[0].end, 110);
  EXPECT_EQ(sigs[1].name, u"Anna"_qs);
  EXPECT_EQ(sigs[1].field, u"Firma B"_qs);
  EXPECT_EQ(sigs[2].name, u"Mario Rossi"_qs);
  EXPECT_EQ(sigs[2].ca, u"Tessaro Test CA"_qs);
  EXPECT_EQ(sigs[2].field, u"Firma A"_qs);
  EXPECT_EQ(sigs[2].end, 5100);
  ASSERT_TRUE(sigs[2].date);
  EXPECT_EQ(sigs[2].date->toUTC(), QDateTime(QDate(2025, 3, 1), QTime(11, 0), QTimeZone::utc()));
  EXPECT_TRUE(sigs[0].field.isEmpty());
}

// The same signature in two versions of a file matches, however its digits are spaced or
// cased; two signatures whose blobs agree in their first part (the authority's certificate)
// and in length, but not further on, do not.
TEST(ReadSignatures, KeysTellSignaturesApart) {
  auto keyOf = [](const QByteArray &hex) {
    const auto sigs = readSignatures(sigObject(3, 100, 10, hex));
    EXPECT_EQ(sigs.size(), 1u);
    return sigs.empty() ? QString() : sigs[0].key;
  };
  const QByteArray blob = rossiHex();
  QByteArray spaced;
  for (qsizetype i = 0; i < blob.size(); i += 64) {
    spaced += blob.mid(i, 64).toLower() + "\n";
  }
  EXPECT_EQ(keyOf(blob), keyOf(spaced));
  QByteArray later = blob;
  // Changes one digit 100 places before the end and keeps the length, so a key built from the
  // blob's beginning and length alone would not notice.
  const qsizetype at = blob.size() - 100;
  later[at] = later[at] == '0' ? '1' : '0';
  EXPECT_NE(keyOf(blob), keyOf(later));
  EXPECT_NE(keyOf(blob), keyOf(blob + "00"));
}

// A file whose catalog names usage-rights signatures in its /Perms, directly or through
// objects, beside a certification signature and a person's signature in a field.
TEST(ReadSignatures, UsageRightsAreNoOnesSignature) {
  auto sig = [](int num, qint64 end, const char *name) {
    return sigObject(num, end, 10, "00", QByteArray("/Name (") + name + ")");
  };
  // Objects 4 and 10 and the dictionary written straight into object 9 are usage rights and drop
  // out. Object 5 hangs on the same /Perms under /DocMDP and stays, which leaves the ends 200 and
  // 300.
  QByteArray file = "%PDF-1.7\n";
  file += "1 0 obj << /Type /Catalog /Perms << /UR3 4 0 R /DocMDP 5 0 R >> >> endobj\n";
  file += sig(4, 100, "rights");
  file += sig(5, 200, "certifier");
  file += sig(6, 300, "person");
  file += "7 0 obj << /FT /Sig /T (Firma) /V 6 0 R >> endobj\n";
  file += "8 0 obj << /Type /Catalog /Perms 9 0 R >> endobj\n";
  file += "9 0 obj << /UR 10 0 R /UR3 << /Type /Sig /ByteRange [0 1 2 3] /Contents <00> "
          "/Name (direct rights) >> >> endobj\n";
  file += sig(10, 400, "old rights");
  QStringList names;
  for (const PdfSignature &s : readSignatures(file)) {
    names << s.name;
  }
  EXPECT_EQ(names, (QStringList{u"certifier"_qs, u"person"_qs}));
  // Held by a signature field as well, a signature counts whatever /Perms says.
  file += "11 0 obj << /FT /Sig /T (Rights) /V 4 0 R >> endobj\n";
  EXPECT_EQ(readSignatures(file).size(), 3u);
}

TEST(ReadSignatures, SameObjectReplacesAndNoRangeMeansNone) {
  QByteArray file = sigObject(5, 100, 1, "00", "/Name (first)");
  // Objects with the same number replace one another, the later one winning, as when a PDF is
  // updated by appending. Its range ends at 200 + 2 = 202.
  file += "5 0 obj << /ByteRange [ 0 1 200 2 ] /Contents <00> /Name (again) >> endobj\n";
  file += "<< /ByteRange [0 1 2] >>"; // not four numbers
  const auto sigs = readSignatures(file);
  ASSERT_EQ(sigs.size(), 1u);
  EXPECT_EQ(sigs[0].name, u"again"_qs);
  EXPECT_EQ(sigs[0].end, 202);
  EXPECT_TRUE(readSignatures("%PDF-1.4 /Contents <00> /FT /Sig").empty());
}

TEST(ReadSignatures, ManyRangesAreBounded) {
  QByteArray file;
  for (int i = 0; i < 2 * limits::PDF_MAX_SIGNATURES; ++i) {
    file += "/ByteRange [0 1 2 " + QByteArray::number(i) + "] ";
  }
  const auto sigs = readSignatures(file);
  ASSERT_EQ(std::ssize(sigs), limits::PDF_MAX_SIGNATURES);
  // The ranges that are kept are the first ones: the last has i = PDF_MAX_SIGNATURES - 1 and ends
  // at 2 + i.
  EXPECT_EQ(sigs.back().end, 2 + limits::PDF_MAX_SIGNATURES - 1);
}

TEST(SigLine, NameAndDate) {
  PdfSignature s;
  EXPECT_EQ(sigLine(s), u"Firmatario non indicato"_qs);
  s.name = QStringLiteral("Anna");
  // Built in the system's zone so that the expected 14:07 holds on any machine, even if the line
  // is written in local time.
  s.date = QDateTime(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::systemTimeZone());
  EXPECT_EQ(sigLine(s), u"Anna, 5 mar 2026, 14:07"_qs);
}

} // namespace
} // namespace tessaro
