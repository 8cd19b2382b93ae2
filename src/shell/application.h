// What the application sets up before its window opens: identity, language, fonts, theme, icon.
#pragma once

#include "core/records.h"

#include <QIcon>
#include <QStringList>

#include <array>
#include <optional>

class QApplication;
class QSettings;

namespace tessaro {

class MainWindow;

inline const QString APP_VERSION = QStringLiteral(TESSARO_VERSION); // the project's version
inline const QString APP_ID = QStringLiteral("cloud.brevimo.tessaro");

// Names the application (settings and configuration folders follow), before any settings are read.
void nameApplication();
// Italian for Qt's own dialogs and the locale, the built-in fonts, the style and the theme from
// `store` (or from the system at first start).
void prepareApplication(QApplication &app, QSettings &store);
// The application icon in its sizes.
QIcon appIcon();

// The files named on the command line, each checked, and the messages for those that cannot be
// read (missing, a folder, no permission), each naming its file.
struct GivenFiles {
  std::array<std::optional<FileRef>, 2> files;
  QStringList problems;
};
GivenFiles checkGivenFiles(const QStringList &paths);

// Two readable files are compared at once. Otherwise those that can be read wait in their slots
// and a toast names the ones that cannot.
void openGivenFiles(MainWindow &window, const GivenFiles &given);

} // namespace tessaro
