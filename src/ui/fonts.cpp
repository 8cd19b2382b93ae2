#include "ui/fonts.h"

#include <QDirIterator>
#include <QFontDatabase>

// Resources of a static library must be registered by hand, from the global namespace.
static void initFontResources() { Q_INIT_RESOURCE(tessaro_fonts); }

namespace tessaro {

int loadFonts() {
  initFontResources();
  int loaded = 0;
  QDirIterator it(QStringLiteral(":/fonts"));
  while (it.hasNext()) {
    const QString file = it.next();
    if (QFontDatabase::addApplicationFont(file) >= 0) {
      ++loaded;
    } else {
      // The interface still works on the fallback faces, so this is worth a line, not a stop.
      qWarning("tessaro: the built-in font %s could not be loaded", qPrintable(file));
    }
  }
  return loaded;
}

QFont uiFont(double px, int weight) {
  QFont f;
  f.setFamilies({UI_FAMILY, QStringLiteral("sans-serif")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(qRound(px));
  if (px != qRound(px)) {
    f.setPointSizeF(px * 0.75);
  }
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  return f;
}

QFont displayFont(double px, bool italic) {
  QFont f;
  f.setFamilies({DISPLAY_FAMILY, QStringLiteral("Times New Roman"), QStringLiteral("serif")});
  f.setStyleHint(QFont::Serif);
  f.setPixelSize(qRound(px));
  f.setItalic(italic);
  f.setWeight(QFont::Normal);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  return f;
}

} // namespace tessaro
