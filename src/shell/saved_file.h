// Where the save dialogs of the downloads open, and the word that a download was written.
#pragma once

#include <QString>

namespace tessaro {

class MainWindow;

// The folder a save dialog proposes: the new version's own folder when it can be written to,
// else the user's downloads.
QString saveFolder(const QString &newVersionPath);

// Tells the user that `path` was written, naming the file, with a button that opens its folder.
void announceSaved(MainWindow &window, const QString &path);

} // namespace tessaro
