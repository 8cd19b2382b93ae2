// What the application sets up before its window opens: identity, language, fonts, theme, icon.
#pragma once

#include <QIcon>

class QApplication;
class QSettings;

namespace tessaro {

inline const QString APP_VERSION = QStringLiteral("0.1.0");
inline const QString APP_ID = QStringLiteral("cloud.brevimo.tessaro");

// Names the application (settings and configuration folders follow), before any settings are read.
void nameApplication();
// Italian for Qt's own dialogs and the locale, the built-in fonts, the style and the theme from
// `store` (or from the system at first start).
void prepareApplication(QApplication &app, QSettings &store);
// The application icon in its sizes.
QIcon appIcon();

} // namespace tessaro
