// Finding the digital signatures of a PDF in its raw bytes and naming their signers from the
// certificates they carry. Nothing here verifies a signature.
#pragma once

#include "core/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace tessaro {

struct CertNames {
  QString signer; // common name of the signer certificate's subject
  QString issuer; // common name of its issuer
};

// The signatures in signing order (`end` ascending); empty when the file has no "/ByteRange".
std::vector<PdfSignature> readSignatures(const QByteArray &bytes);

// The raw bytes of the string object at `pos`: a literal string at "(", else a hex string.
QByteArray readPdfStr(QByteArrayView data, qsizetype pos);

// A PDF text string decoded: UTF-16BE after FE FF, UTF-8 after EF BB BF, else one byte a character.
QString pdfText(QByteArrayView raw);

// The text of the dictionary entry `key` (without its slash) when its value is a string.
QString dictStr(QByteArrayView dict, QByteArrayView key);

// The signer's and issuer's common names from the CMS SignedData in a /Contents hex text.
CertNames certInfo(QByteArrayView hex);

// "name, date" for the change list and the pane head.
QString sigLine(const PdfSignature &sig);

} // namespace tessaro
