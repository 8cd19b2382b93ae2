#include "shell/application.h"

#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSettings>
#include <QStyleFactory>
#include <QTranslator>

namespace tessaro {

void nameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("tessaro"));
  QCoreApplication::setOrganizationName(QStringLiteral("cloud.brevimo"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("cloud.brevimo"));
  QCoreApplication::setApplicationVersion(APP_VERSION);
  QGuiApplication::setDesktopFileName(APP_ID);
}

void prepareApplication(QApplication &app, QSettings &store) {
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  auto *qtTexts = new QTranslator(&app);
  if (qtTexts->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTexts);
  }
  // The system's preference is read from its own palette, before ours replaces it.
  const bool systemDark = systemPrefersDark();
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  loadFonts();
  QApplication::setFont(uiFont());
  QApplication::setWindowIcon(appIcon());
  theme().start(store, systemDark);
}

QIcon appIcon() {
  QIcon icon;
  for (const int px : {32, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(appIconImage(px)));
  }
  return icon;
}

} // namespace tessaro
