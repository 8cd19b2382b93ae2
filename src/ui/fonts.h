// The built-in typefaces: Instrument Sans for the interface, Instrument Serif for display text.
#pragma once

#include <QFont>

namespace tessaro {

inline const QString UI_FAMILY = QStringLiteral("Instrument Sans");
inline const QString DISPLAY_FAMILY = QStringLiteral("Instrument Serif");
inline constexpr double UI_SIZE = 14;

// Registers the embedded font files; returns how many loaded.
int loadFonts();

// The interface font at `px` logical pixels, falling back to the system's sans-serif.
QFont uiFont(double px = UI_SIZE, int weight = 400);
// The display font, falling back to Times New Roman and serif.
QFont displayFont(double px, bool italic = false);

} // namespace tessaro
