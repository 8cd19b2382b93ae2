// Decoding UTF-8 text piece by piece into one string, so that a file's bytes need never be held
// whole beside its text.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <array>

namespace tessaro {

class Utf8Reader {
public:
  // `expectedBytes` is a hint (a file's size): the text is sized for it and grows past it.
  explicit Utf8Reader(qsizetype expectedBytes);

  void append(QByteArrayView bytes);

  // Whether everything appended is UTF-8, a sequence cut off at the end included.
  bool valid() const;

  // The text; the reader is spent.
  QString take();

private:
  QStringDecoder m_decode{QStringDecoder::Utf8};
  QString m_text;
  qsizetype m_used = 0;
  std::array<unsigned char, 4> m_tail{}; // the last bytes appended, oldest first
  int m_tailSize = 0;
};

} // namespace tessaro
