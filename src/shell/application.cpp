/*
 * Gives the application its identity and look, then brings the command line's files into the
 * window. The names must be set before a default QSettings is built, because its location derives
 * from them. checkGivenFiles touches no widget, so it can run before the toolkit starts;
 * openGivenFiles acts on its outcome once there is a window.
 */
#include "shell/application.h"

#include "core/run.h"
#include "shell/main_window.h"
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
  // The application owns the translator as its parent, since installTranslator doesn't take
  // ownership. If loading fails, Qt's own texts stay untranslated and startup goes on.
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

GivenFiles checkGivenFiles(const QStringList &paths) {
  GivenFiles given;
  // Paths after the second are ignored. Each file keeps its position, so an unreadable first path
  // leaves slot 0 empty and the second file still goes to slot 1.
  for (qsizetype i = 0; i < paths.size() && i < 2; ++i) {
    const FileRef file = localFile(paths[i]);
    try {
      checkReadable(file);
      given.files[static_cast<size_t>(i)] = file;
    } catch (const FileError &e) {
      given.problems << e.message();
    }
  }
  return given;
}

void openGivenFiles(MainWindow &window, const GivenFiles &given) {
  if (given.files[0] && given.files[1]) {
    window.openFiles(*given.files[0], *given.files[1]);
    return;
  }
  // With two unreadable files neither slot is filled and only the toast appears.
  for (size_t i = 0; i < 2; ++i) {
    if (given.files[i]) {
      window.intake().setPending(static_cast<int>(i), *given.files[i]);
    }
  }
  if (!given.problems.isEmpty()) {
    window.toast(given.problems.join(u' '));
  }
}

} // namespace tessaro
