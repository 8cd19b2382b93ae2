#include "views/document_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <map>

#include <mutex>

// Resources of a static library must be registered by hand, from the global namespace.
static void initDocumentFontResources() { Q_INIT_RESOURCE(tessaro_document_fonts); }

namespace tessaro {
namespace {

struct StandIn {
  const char16_t *name; // lower case
  const char16_t *family;
};

constexpr StandIn STAND_INS[] = {
    {u"calibri", u"Carlito"},
    {u"cambria", u"Caladea"},
    {u"arial", u"Liberation Sans"},
    {u"helvetica", u"Liberation Sans"},
    {u"times new roman", u"Liberation Serif"},
    {u"times", u"Liberation Serif"},
    {u"courier new", u"Liberation Mono"},
    {u"courier", u"Liberation Mono"},
};

} // namespace

void loadDocumentFonts() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has registered the fonts, so none goes on with
  // half of them.
  std::call_once(once, [] {
    initDocumentFontResources();
    QDirIterator it(QStringLiteral(":/document-fonts"));
    while (it.hasNext()) {
      if (QFontDatabase::addApplicationFont(it.next()) < 0) {
        qWarning("tessaro: the document font %s could not be loaded", qPrintable(it.filePath()));
      }
    }
  });
}

QStringList fontStack(const QString &typeface) {
  const QString name = typeface.trimmed();
  QStringList stack;
  if (!name.isEmpty()) {
    stack << name;
  }
  for (const StandIn &s : STAND_INS) {
    if (name.compare(QStringView(s.name), Qt::CaseInsensitive) == 0) {
      stack << QString::fromUtf16(s.family);
    }
  }
  return stack;
}

namespace {

// Reads a signed big-endian value: bytes FF 38 give -200. The caller checks the table's length
// first.
int be16(const QByteArray &t, int at) {
  return static_cast<int16_t>((static_cast<uint8_t>(t[at]) << 8) | static_cast<uint8_t>(t[at + 1]));
}
int ube16(const QByteArray &t, int at) {
  return (static_cast<uint8_t>(t[at]) << 8) | static_cast<uint8_t>(t[at + 1]);
}

double measureSingleLine(const QFont &font) {
  QFont probe(font);
  probe.setPointSizeF(48);
  const QRawFont raw = QRawFont::fromFont(probe);
  const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea");
  const QByteArray os2 = raw.fontTable("OS/2");
  const double upem = head.size() >= 20 ? ube16(head, 18) : 0;
  if (upem <= 0 || hhea.size() < 10) {
    const QFontMetricsF fm(probe);
    // 48 pt are 64 px at 96 dpi, so this division turns pixels into ems.
    return fm.lineSpacing() / (48 * 4.0 / 3);
  }
  // The descent is stored as a negative number, so subtracting adds it. With 2048 units per em,
  // ascent 1854, descent -434 and gap 67, this is 2355 / 2048, about 1.15.
  const double header = (be16(hhea, 4) - be16(hhea, 6) + be16(hhea, 8)) / upem;
  // An absent or short table counts as 0, which leaves the header's value to win.
  const double windows = os2.size() >= 78 ? (ube16(os2, 74) + ube16(os2, 76)) / upem : 0;
  return std::max(header, windows);
}

} // namespace

double singleLineEms(const QFont &font) {
  static std::mutex mutex;
  static std::map<QString, double> cache;
  // Keyed by the family actually resolved, so different stacks ending at one font share an entry.
  // Size is left out because the result is in ems.
  const QString key = QStringLiteral("%1/%2/%3")
                          .arg(QFontInfo(font).family())
                          .arg(font.weight())
                          .arg(font.italic());
  {
    const std::lock_guard lock(mutex);
    if (const auto it = cache.find(key); it != cache.end()) {
      return it->second;
    }
  }
  // Measured without the lock, so a slow font does not hold up other threads. Two may measure the
  // same font; emplace keeps the first result.
  const double ems = measureSingleLine(font);
  const std::lock_guard lock(mutex);
  cache.emplace(key, ems);
  return ems;
}

namespace {

// The metrics in ems, from the font's own tables: the post table's underline, the OS/2 table's
// strike-through; what the font engine reports where a table is missing.
DecorationMetrics measureDecorations(const QRawFont &font) {
  const double px = font.pixelSize() > 0 ? font.pixelSize() : 1;
  DecorationMetrics m;
  m.underline = font.underlinePosition() / px;
  m.underlineThickness = font.lineThickness() / px;
  m.strike = font.ascent() / 3 / px;
  m.strikeThickness = m.underlineThickness;
  const QByteArray head = font.fontTable("head"), post = font.fontTable("post");
  const QByteArray os2 = font.fontTable("OS/2");
  const double upem = head.size() >= 20 ? ube16(head, 18) : 0;
  if (upem <= 0) {
    return m;
  }
  if (post.size() >= 12 && ube16(post, 10) > 0) {
    m.underlineThickness = ube16(post, 10) / upem;
    // The post table gives the top of the line; the middle lies half a thickness lower.
    m.underline = -be16(post, 8) / upem + m.underlineThickness / 2;
  }
  if (os2.size() >= 30 && ube16(os2, 26) > 0) {
    m.strikeThickness = ube16(os2, 26) / upem;
    m.strike = be16(os2, 28) / upem - m.strikeThickness / 2;
  }
  return m;
}

} // namespace

bool isRealFont(const QRawFont &font) {
  return font.isValid() && !font.fontTable("head").isEmpty();
}

DecorationMetrics decorationMetrics(const QRawFont &font) {
  static std::mutex mutex;
  static std::map<std::pair<QString, QString>, DecorationMetrics> cache;
  const std::pair key(font.familyName(), font.styleName());
  DecorationMetrics ems;
  {
    const std::lock_guard lock(mutex);
    const auto it = cache.find(key);
    if (it != cache.end()) {
      ems = it->second;
    } else {
      ems = cache.emplace(key, measureDecorations(font)).first->second;
    }
  }
  const double px = font.pixelSize();
  return {ems.underline * px, ems.underlineThickness * px, ems.strike * px,
          ems.strikeThickness * px};
}

QFont pageFont(const QStringList &families, double px) {
  QFont f;
  f.setFamilies(families);
  f.setPointSizeF(px * 0.75); // resolved at 96 dpi by the layout device: px = pt × 4/3
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  // Word sets text without ligatures unless a document asks for them, and a ligature's glyph
  // would lose its letters in a PDF's text. Letter spacing of 100 % changes no width and turns
  // off the optional ligatures; the scripts that need theirs keep them.
  f.setLetterSpacing(QFont::PercentageSpacing, 100);
  return f;
}

} // namespace tessaro
