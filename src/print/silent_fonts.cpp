#include "print/silent_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace tessaro {
namespace {

// Glyph g stands for FIRST_CODE + (g × STRIDE mod MAX_GLYPHS), a private-use code point: glyphs
// drawn one after the other never stand for consecutive code points, which the writer would list
// as a range that cannot be rewritten in place.
constexpr quint32 FIRST_CODE = 0xE000;
constexpr int MAX_GLYPHS = 6400; // the private-use area of the first plane
constexpr quint32 STRIDE = 2903; // prime to MAX_GLYPHS

void put16(QByteArray &b, quint16 v) {
  char c[2];
  qToBigEndian(v, c);
  b.append(c, 2);
}

void put32(QByteArray &b, quint32 v) {
  char c[4];
  qToBigEndian(v, c);
  b.append(c, 4);
}

// The names a font database reads: family, style, full name and PostScript name.
QByteArray nameTable(const QString &family, const QString &postscript) {
  const std::pair<int, QString> names[] = {
      {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postscript}};
  const int count = static_cast<int>(std::size(names));
  QByteArray table, strings;
  put16(table, 0);
  put16(table, static_cast<quint16>(count));
  put16(table, static_cast<quint16>(6 + 12 * count));
  for (const auto &[id, text] : names) {
    QByteArray utf16;
    for (const QChar c : text) {
      put16(utf16, c.unicode());
    }
    put16(table, 3); // Windows, Unicode BMP, US English
    put16(table, 1);
    put16(table, 0x409);
    put16(table, static_cast<quint16>(id));
    put16(table, static_cast<quint16>(utf16.size()));
    put16(table, static_cast<quint16>(strings.size()));
    strings += utf16;
  }
  return table + strings;
}

// Each glyph but the first (the missing glyph) for its code point, in one segmented-coverage
// subtable, whose groups go by code point.
QByteArray cmapTable(int glyphs) {
  std::vector<std::pair<quint32, quint32>> codes; // code point, glyph
  for (quint32 g = 1; g < static_cast<quint32>(glyphs); ++g) {
    codes.emplace_back(FIRST_CODE + g * STRIDE % MAX_GLYPHS, g);
  }
  std::sort(codes.begin(), codes.end());
  QByteArray sub;
  put16(sub, 12);
  put16(sub, 0);
  put32(sub, static_cast<quint32>(16 + 12 * codes.size()));
  put32(sub, 0);
  put32(sub, static_cast<quint32>(codes.size()));
  for (const auto &[code, g] : codes) {
    put32(sub, code);
    put32(sub, code);
    put32(sub, g);
  }
  QByteArray table;
  put16(table, 0);
  put16(table, 1);
  put16(table, 3); // Windows, Unicode full repertoire
  put16(table, 10);
  put32(table, 12);
  return table + sub;
}

// The font file: its outlines and metrics, the new names and map, and glyph names left out (a
// font database would read characters from them).
QByteArray fontFile(const QRawFont &font, const QString &family, const QString &postscript) {
  std::map<QByteArray, QByteArray> tables;
  for (const char *tag : {"head", "hhea", "hmtx", "maxp", "OS/2", "glyf", "loca"}) {
    tables[tag] = font.fontTable(tag);
  }
  const QByteArray maxp = tables["maxp"];
  const int glyphs = maxp.size() >= 6 ? qFromBigEndian<quint16>(maxp.constData() + 4) : 0;
  for (const auto &[tag, data] : tables) {
    if (data.isEmpty() && tag != "OS/2") {
      return {};
    }
  }
  if (glyphs < 2 || glyphs > MAX_GLYPHS) {
    return {};
  }
  if (tables["OS/2"].isEmpty()) {
    tables.erase("OS/2");
  }
  QByteArray post = font.fontTable("post").left(32);
  if (post.size() == 32) {
    post.replace(0, 4, QByteArray::fromHex("00030000"));
    tables["post"] = post;
  }
  tables["name"] = nameTable(family, postscript);
  tables["cmap"] = cmapTable(glyphs);

  const int count = static_cast<int>(tables.size());
  int log = 0;
  while ((2 << log) <= count) {
    ++log;
  }
  QByteArray out;
  put32(out, 0x00010000);
  put16(out, static_cast<quint16>(count));
  put16(out, static_cast<quint16>(16 << log));
  put16(out, static_cast<quint16>(log));
  put16(out, static_cast<quint16>(count * 16 - (16 << log)));
  QByteArray body;
  const qsizetype start = 12 + 16 * count;
  for (auto [tag, data] : tables) {
    const qsizetype length = data.size();
    while (data.size() % 4 != 0) {
      data.append('\0');
    }
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
      sum += qFromBigEndian<quint32>(data.constData() + i);
    }
    out.append(tag);
    put32(out, sum);
    put32(out, static_cast<quint32>(start + body.size()));
    put32(out, static_cast<quint32>(length));
    body += data;
  }
  return out + body;
}

// The family of the copy of each face, registered once for the program's life.
QString copyFamily(const QRawFont &font) {
  static std::mutex mutex;
  static std::map<std::pair<QString, QString>, QString> families;
  const std::lock_guard lock(mutex);
  const std::pair key(font.familyName(), font.styleName());
  const auto it = families.find(key);
  if (it != families.end()) {
    return it->second;
  }
  QString &family = families[key];
  const QString postscript = QLatin1String(SILENT_PREFIX) + QString::number(families.size());
  const QByteArray file = fontFile(font, postscript, postscript);
  if (!file.isEmpty()) {
    const int id = QFontDatabase::addApplicationFontFromData(file);
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(postscript)) {
      family = postscript;
    }
  }
  return family;
}

} // namespace

QRawFont silentCopy(const QRawFont &font) {
  const QString family = copyFamily(font);
  if (family.isEmpty()) {
    return {};
  }
  QFont f(family);
  f.setHintingPreference(QFont::PreferNoHinting);
  QRawFont copy = QRawFont::fromFont(f);
  if (!copy.isValid() || copy.familyName() != family) {
    return {};
  }
  copy.setPixelSize(font.pixelSize());
  return copy;
}

} // namespace tessaro
